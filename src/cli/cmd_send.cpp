// larkspurctl send [--dry-run DIR] [--smtp HOST:PORT] [--user U] [--password-file F] [--yes]
// [--interval MS]: the SMTP send run of the window's "SMTP 送信", headless, from the settings
// folder (recipient list and check marks, sender fields, "$MailBody.rtf", the Connection keys,
// "$SMTPPass_Code"). --dry-run writes each message that would be sent, the record copy
// included, as NNN-<address>.eml into DIR instead of connecting. The run's questions are
// answered Yes only with --yes (or in a dry run). One line per message: sent, skipped or failed
// with the reason; exit 1 when any failed.
#include "Commands.h"

#include "platform/ScriptedDialogs.h"
#include "platform/Delay.h"
#include "sender/PasswordFile.h"
#include "sender/SendController.h"
#include "sender/SenderState.h"

#include <QFile>

namespace lark::cli {

namespace {
const char* const kUsage = "larkspurctl send [--dry-run DIR] [--smtp HOST:PORT] [--user U] "
                           "[--password-file F] [--yes] [--interval MS]";

struct SendOptions {
    QString dryRun;
    QString smtp;
    std::optional<QString> user;
    QString passwordFile;
    bool yes = false;
    int interval = 5000;
};

bool parseSend(const QStringList& args, SendOptions& o)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--yes")) {
            o.yes = true;
        } else if (a == QLatin1String("--dry-run")) {
            if (!value(o.dryRun) || o.dryRun.isEmpty())
                return false;
        } else if (a == QLatin1String("--smtp")) {
            if (!value(o.smtp))
                return false;
        } else if (a == QLatin1String("--user")) {
            if (!value(v))
                return false;
            o.user = v;
        } else if (a == QLatin1String("--password-file")) {
            if (!value(o.passwordFile))
                return false;
        } else if (a == QLatin1String("--interval")) {
            bool ok = false;
            if (!value(v))
                return false;
            o.interval = v.toInt(&ok);
            if (!ok || o.interval < 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

int cmdSend(CliContext& ctx, const QStringList& args)
{
    SendOptions o;
    if (!parseSend(args, o))
        return ctx.usageError(kUsage);

    shell::AppContext& app = ctx.app();
    sender::SenderState& state = sender::SenderState::of(app);
    state.load(app);
    sender::SendController send(app, state);
    send.load(false); // the command never writes into the settings folder

    if (!o.smtp.isEmpty()) {
        const qsizetype colon = o.smtp.lastIndexOf(QChar(':'));
        if (colon <= 0 || colon == o.smtp.size() - 1)
            return ctx.usageError(kUsage);
        send.settings.SMTP_HostStr = o.smtp.left(colon);
        send.settings.SMTP_PortStr = o.smtp.mid(colon + 1);
    }
    if (o.user)
        send.settings.SMTP_UserStr = *o.user;
    QString password = send.settings.SMTPPassCD;
    if (!o.passwordFile.isEmpty()) {
        QFile f(o.passwordFile);
        if (!f.open(QIODevice::ReadOnly))
            return ctx.failure("send", o.passwordFile + QStringLiteral(": ") + f.errorString());
        password = sender::Decrypt_PassCode(f.readAll());
    }

    const int interval = o.interval;
    send.wait = [interval](int ms) { platform::Delay(ms == 5000 ? interval : ms); };
    if (!o.dryRun.isEmpty())
        send.smtpDeliveryOverride = sender::dryRunDelivery(o.dryRun);

    platform::ScriptedDialogs dialogs;
    const platform::Answer answer = (o.yes || !o.dryRun.isEmpty()) ? platform::Answer::Yes : platform::Answer::No;
    dialogs.confirmAnswers = {answer, answer};
    app.setDialogs(&dialogs);
    const sender::SendReport report = send.Button11Click(password);
    app.setDialogs(nullptr);

    if (!report.ran) {
        if (answer == platform::Answer::No)
            return ctx.failure("send", QStringLiteral("nothing sent: confirm the run with --yes (or check it with --dry-run DIR)"));
        return ctx.failure("send", QStringLiteral("nothing to send: the template or the recipient list is empty, or "
                                                  "the sender's address (MyMailAddress) is not set"));
    }
    QTextStream& out = ctx.out();
    for (const sender::RecipientResult& r : report.results) {
        const QString who = r.address.isEmpty() ? r.entry : r.address;
        const QString copy = r.recordCopy ? QStringLiteral("record copy") : QString();
        switch (r.outcome) {
        case sender::Outcome::Sent:
            out << "sent\t" << who << (copy.isEmpty() ? QString() : QStringLiteral("\t") + copy) << "\n";
            break;
        case sender::Outcome::Skipped:
            out << "skipped\t" << who << "\t" << r.reason << "\n";
            break;
        case sender::Outcome::Failed:
            out << "failed\t" << who << "\t" << (copy.isEmpty() ? QString() : copy + QStringLiteral(": ")) << r.reason << "\n";
            break;
        }
    }
    out.flush();
    if (report.failed > 0)
        return ctx.failure("send", QString(report.finalMessage).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    return 0;
}

} // namespace lark::cli
