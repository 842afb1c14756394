// larkspurctl merge --template FILE (--to ENTRY)... [--from ENTRY] [--from-name NAME]
// [--subject TEXT] [--json]: merges the message template for each recipient entry exactly as
// the bulk sender does before sending (address entry parse, placeholders and honorific,
// character normalisation of subject and body) and prints the results in entry order. FILE is
// RTF or UTF-8 plain text. An entry whose address is empty is reported as skipped. Without
// --from, --from-name or --subject the sender fields saved by the window are used.
#include "Commands.h"

#include "sender/MailMerge.h"
#include "sender/RichText.h"
#include "sender/SenderController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace lark::cli {

namespace {
const char* const kUsage = "larkspurctl merge --template FILE (--to ENTRY)... [--from ENTRY] "
                           "[--from-name NAME] [--subject TEXT] [--json]";

struct MergeOptions {
    QString templateFile;
    QStringList to;
    std::optional<QString> from, fromName, subject;
    bool json = false;
};

bool parseMerge(const QStringList& args, MergeOptions& o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](auto& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--template")) {
            if (!value(o.templateFile))
                return false;
        } else if (a == QLatin1String("--to")) {
            if (!value(v))
                return false;
            o.to << v;
        } else if (a == QLatin1String("--from")) {
            if (!value(o.from))
                return false;
        } else if (a == QLatin1String("--from-name")) {
            if (!value(o.fromName))
                return false;
        } else if (a == QLatin1String("--subject")) {
            if (!value(o.subject))
                return false;
        } else {
            return false;
        }
    }
    return !o.templateFile.isEmpty() && !o.to.isEmpty();
}
} // namespace

int cmdMerge(CliContext& ctx, const QStringList& args)
{
    MergeOptions o;
    if (!parseMerge(args, o))
        return ctx.usageError(kUsage);
    Result<QString> text = sender::templateTextOfFile(o.templateFile);
    if (!text)
        return ctx.failure("merge", o.templateFile + QStringLiteral(": ") + text.errorText());
    if (text->trimmed().isEmpty())
        return ctx.failure("merge", sender::texts::kNoBody);

    const shell::Settings& saved = ctx.app().settings;
    const QString from = o.from.value_or(saved.myMailAddress);
    const QString fromName = o.fromName.value_or(saved.fromName);
    const QString subject = o.subject.value_or(saved.myMailSubject);
    QList<sender::MergedMessage> merged;
    for (const QString& entry : o.to)
        merged << sender::mergeForRecipient(*text, entry, from, fromName, subject);

    QTextStream& out = ctx.out();
    if (o.json) {
        QJsonArray arr;
        for (const sender::MergedMessage& m : merged) {
            QJsonObject obj;
            obj.insert(QStringLiteral("entry"), m.entry);
            obj.insert(QStringLiteral("address"), m.to.address);
            obj.insert(QStringLiteral("name"), m.to.name);
            obj.insert(QStringLiteral("charset"), m.to.charset);
            obj.insert(QStringLiteral("subject"), m.skipped ? QJsonValue(QJsonValue::Null) : QJsonValue(m.subject));
            obj.insert(QStringLiteral("body"), m.skipped ? QJsonValue(QJsonValue::Null) : QJsonValue(m.body));
            obj.insert(QStringLiteral("skipped"), m.skipped);
            arr.append(obj);
        }
        out << QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Indented));
        out.flush();
        return 0;
    }
    for (int i = 0; i < merged.size(); ++i) {
        const sender::MergedMessage& m = merged[i];
        if (i)
            out << "\n";
        out << "Entry: " << m.entry << "\n";
        if (m.skipped) {
            out << "Skipped: the address is empty\n";
            continue;
        }
        out << "Address: " << m.to.address << "\n";
        out << "Name: " << m.to.name << "\n";
        out << "Charset: " << m.to.charset << "\n";
        out << "Subject: " << m.subject << "\n";
        out << "\n" << m.body << "\n";
    }
    out.flush();
    return 0;
}

} // namespace lark::cli
