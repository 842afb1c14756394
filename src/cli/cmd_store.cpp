// larkspurctl store [--batch N] [--from LIST] FILE...: reads each file with the GUI's reader and
// stores it with the GUI's store operation. Prints "stored<TAB>file<TAB>message id<TAB>message
// date" or "failed<TAB>file<TAB>reason" per file; exit code 1 when any failed. Messages are
// committed in batches of N (1,000); each message is stored whole or not at all. LIST names more
// files, one per line ("-": standard input), after those of the command line: a folder of
// 100,000 files goes in one run instead of as many runs as the command line has room for.
#include "Commands.h"

#include "intake/HeadlessReader.h"
#include "intake/ParseAhead.h"
#include "platform/ScriptedDialogs.h"
#include "platform/TerminalText.h"
#include "store/BulkPipeline.h"
#include "store/DmLdb.h"
#include "store/StoreOperation.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace lark::cli {

namespace {
QString oneLine(QString s)
{
    for (QChar c : {QLatin1Char('\t'), QLatin1Char('\r'), QLatin1Char('\n')})
        s.replace(c, QLatin1Char(' '));
    return platform::escapeControls(s.trimmed());
}

// The file names of a list, one per line; a line's carriage return at its end and empty lines
// are left out.
std::optional<QStringList> readFileList(const QString& list, QString* error)
{
    QFile f;
    const bool opened = list == QLatin1String("-") ? f.open(stdin, QIODevice::ReadOnly)
                                                   : (f.setFileName(list), f.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = f.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        *error = f.errorString();
        return std::nullopt;
    }
    QStringList names;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            names.append(QFile::decodeName(line));
    }
    return names;
}
} // namespace

int cmdStore(CliContext& ctx, const QStringList& argsIn)
{
    QStringList args = argsIn;
    int batch = store::kDefaultBatchSize;
    std::optional<QString> list;
    while (args.size() >= 2 && (args.first() == QLatin1String("--batch") || args.first() == QLatin1String("--from"))) {
        if (args.first() == QLatin1String("--from")) {
            list = args.at(1);
        } else {
            bool ok = false;
            batch = args.at(1).toInt(&ok);
            if (!ok || batch < 1) {
                ctx.err() << "larkspurctl: store: --batch needs a positive number\n";
                ctx.err().flush();
                return 2;
            }
        }
        args = args.mid(2);
    }
    if (list) {
        QString error;
        const std::optional<QStringList> names = readFileList(*list, &error);
        if (!names) {
            ctx.err() << "larkspurctl: store: cannot read the list " << *list << ": " << error << "\n";
            ctx.err().flush();
            return 2;
        }
        args += *names;
    }
    if (args.isEmpty()) {
        if (list)
            return 0; // an empty list: nothing to store
        ctx.err() << "usage: larkspurctl store [--batch N] [--from LIST] FILE...\n";
        ctx.err().flush();
        return 2;
    }
    shell::AppContext& app = ctx.app();
    platform::ScriptedDialogs dialogs; // the reader's message boxes become failure reasons
    app.setDialogs(&dialogs);
    store::TDm_Ldb dm(app);
    if (Status s = dm.openForCommandLine(); !s) {
        ctx.err() << "larkspurctl: store: cannot open the archive " << app.Ldb_Path1 << ": " << s.errorText() << "\n";
        ctx.err().flush();
        app.setDialogs(nullptr);
        return 1;
    }

    // The files are read here while a second thread writes the messages, committed in batches;
    // a message's line is printed once its batch is committed.
    dm.FD_Message().close();
    store::BulkPipeline pipeline(app.Ldb_Host1, app.Ldb_Path1, batch);
    if (Status s = pipeline.start(); !s) {
        ctx.err() << "larkspurctl: store: cannot open the archive " << app.Ldb_Path1 << ": " << s.errorText() << "\n";
        ctx.err().flush();
        app.setDialogs(nullptr);
        return 1;
    }
    bool anyFailed = false;
    auto failed = [&](const QString& file, const QString& reason) {
        ctx.out() << "failed\t" << oneLine(file) << "\t" << oneLine(reason) << "\n";
        anyFailed = true;
    };
    auto report = [&](const QList<store::BulkOutcome>& outcomes) {
        for (const store::BulkOutcome& o : outcomes) {
            if (o.status.ok())
                ctx.out() << QStringLiteral("stored\t%1\t%2\t%3").arg(oneLine(o.file), oneLine(o.key.id),
                                                                    store::formatMessageDate(o.key.date))
                          << "\n";
            else
                failed(o.file, o.status.errorText());
        }
        ctx.out().flush();
    };

    intake::ParseAhead ahead(args); // reads and parses the files on the second core
    for (const QString& file : std::as_const(args)) {
        std::optional<intake::ParsedFile> parsed = ahead.take(file);
        if (!parsed && !QFileInfo(file).isFile()) {
            failed(file, QStringLiteral("no such file"));
            continue;
        }
        dialogs.clear();
        // Mail saved under other extensions (.txt, .raw, mbox exports) is stored as it is; the
        // file type column then tells it from .eml files.
        intake::HeadlessReadOptions options;
        options.anyExtension = true;
        options.keepMailBytes = true;
        options.parsed = std::move(parsed);
        intake::HeadlessReadResult read = intake::readMailFile(app, file, options);
        if (!read.readable) {
            QString reason = read.error;
            if (reason.isEmpty())
                reason = dialogs.texts().join(QLatin1Char(' '));
            failed(file, reason.isEmpty() ? QStringLiteral("cannot read the file") : reason);
            continue;
        }
        if (read.shown.mailFile.isEmpty() || !QFileInfo(read.shown.mailFile).isFile())
            read.shown.mailFile = file;
        Result<store::StoredMessage> message = store::prepareStoredMessage(read.shown);
        if (!message) {
            failed(file, message.errorText());
            continue;
        }
        pipeline.add(file, *message);
        report(pipeline.takeOutcomes());
    }
    report(pipeline.finish());
    if (Status s = pipeline.searchIndexStatus(); !s) {
        ctx.err() << "larkspurctl: store: " << s.errorText()
                  << " (the search index is compared with the archive at its next use)\n";
        ctx.err().flush();
    }
    app.setDialogs(nullptr);
    return anyFailed ? 1 : 0;
}

} // namespace lark::cli
