#include "HeadlessReader.h"

#include "IntakeTexts.h"
#include "MessageDisplay.h"
#include "ReaderSession.h"
#include "WorkingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lark::intake {

namespace {

// What a readable file shows: the message record, the HTML and both attachment lists.
HeadlessReadResult shownResult(const shell::AppContext& ctx, const MessageDisplay& display, const QString& file)
{
    HeadlessReadResult result;
    result.readable = true;
    result.shown = display.shownMessage(ctx.MDatType);
    result.shown.mailFile = file;
    if (display.hasHtml())
        result.html = display.html();
    result.attachments = display.captions(1);
    result.attachments2 = display.captions(2);
    return result;
}

// An Outlook item is read from a working copy in the working folder, as the intake does; both
// copies are removed afterwards. The stored file is the item as given.
HeadlessReadResult readOutlookItem(shell::AppContext& ctx, const QString& file)
{
    HeadlessReadResult result;
    QDir().mkpath(ctx.workingFolder());
    MessageDisplay display;
    ReaderSession session(ctx, display);
    session.msgReader.attachmentDelayMs = 0;
    session.msgReader.listIcons = false;

    ctx.MessageFile = file;
    ctx.awk_MessageFile = workingPath(ctx.workingFolder(), QFileInfo(file).fileName());
    QFile::remove(ctx.awk_MessageFile);
    if (!QFile::copy(file, ctx.awk_MessageFile)) {
        result.error = QStringLiteral("cannot copy %1 into the working folder").arg(file);
        return result;
    }
    const bool read = session.msgReader.ReadMsgFile(ctx.awk_MessageFile);
    QFile::remove(ctx.awk_MessageFile);
    QFile::remove(ctx.mwk_MessageFile);
    ctx.awk_MessageFile.clear();
    if (!read) {
        result.error = QStringLiteral("%1: not an Outlook item (%2)").arg(file, session.msgReader.lastLoadError());
        return result;
    }
    return shownResult(ctx, display, file);
}

} // namespace

HeadlessReadResult readMailFile(shell::AppContext& ctx, const QString& path, const HeadlessReadOptions& options)
{
    HeadlessReadResult result;
    const QFileInfo fi(path);
    // A file read ahead was a regular file that could be read; any other is looked at first.
    if (!options.parsed) {
        if (!fi.exists()) {
            result.error = QStringLiteral("file not found: %1").arg(path);
            return result;
        }
        if (fi.isDir()) {
            result.error = QStringLiteral("not a file: %1").arg(path);
            return result;
        }
        QFile probe(fi.absoluteFilePath());
        if (!probe.open(QIODevice::ReadOnly)) {
            result.error = QStringLiteral("cannot read %1: %2").arg(path, probe.errorString());
            return result;
        }
    }
    const QString ext = fi.suffix().toLower();
    if (ext == QLatin1String("msg"))
        return readOutlookItem(ctx, fi.absoluteFilePath());
    if (ext != QLatin1String("eml") && !options.anyExtension) {
        ctx.dialogs().message(texts::kNotMailFile);
        result.error = QStringLiteral("%1: %2 (not an .eml file)").arg(path, texts::kNotMailFile);
        return result;
    }

    // No working folder is made here: what writes into it (an attachment unpacked or decrypted
    // while reading) makes it when it writes.
    MessageDisplay display;
    ReaderSession session(ctx, display);
    session.reader.attachmentDelayMs = 0;
    session.reader.keepFileBytes = options.keepMailBytes;
    session.reader.parsedAhead = options.parsed;
    session.reader.fillSourceMemos = false; // nothing shows them
    session.reader.listIcons = false; // nothing draws the lists
    session.tnef.listIcons = false;
    if (options.watchdogIntervalMs > 0)
        session.gpg.watchdogIntervalMs = options.watchdogIntervalMs;

    const QString file = fi.absoluteFilePath();
    ctx.MessageFile = file;
    ctx.awk_MessageFile.clear();
    session.reader.ReadEmlFile(file);

    if (!session.reader.lastLoadError().isEmpty()) {
        result.error = session.reader.lastLoadError();
        return result;
    }
    if (!session.reader.lastWasMailData()) {
        result.error = QStringLiteral("%1: not a mail file (no header fields)").arg(path);
        return result;
    }
    result = shownResult(ctx, display, file);
    result.shown.mailData = session.reader.takeFileBytes();
    return result;
}

} // namespace lark::intake
