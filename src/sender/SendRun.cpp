/*
 * Runs a bulk mail send over the recipient list, either over SMTP or through a desktop mailer, and
 * reports each recipient's result. Each run first asks its confirmation questions, then visits
 * only the checked entries in list order. For each one it merges the template through the hooks,
 * then delivers. Every outcome goes through record(), which fills m_report, and finish() then
 * shows the summary message. The SMTP run also sends the record copy to the sender, and
 * smtpDelivery and dryRunDelivery supply its deliverSmtp hook.
 */
#include "SendRun.h"

#include "platform/AtomicFile.h"

#include <QDir>

#include <exception>

namespace lark::sender {

namespace {

QString resultReason(const Status& s)
{
    // A failed Status that carries no text still gets a reason, so the report's "address: reason"
    // text never ends with an empty reason.
    return s.errorText().isEmpty() ? QStringLiteral("送信に失敗しました") : s.errorText();
}

// Sent, or failed with the send's reason.
void takeStatus(RecipientResult& r, const Status& s)
{
    // The reason is cleared on success, so a Sent result never carries text left over from
    // elsewhere.
    r.outcome = s ? Outcome::Sent : Outcome::Failed;
    r.reason = s ? QString() : resultReason(s);
}

// A send that threw counts as failed, with what it said.
void takeException(RecipientResult& r, const std::exception& ex)
{
    r.outcome = Outcome::Failed;
    // what() is read as local 8-bit text, because the exception's message is a narrow C string.
    r.reason = QString::fromLocal8Bit(ex.what());
}

RecipientResult resultFor(int position, const QString& entry, const QString& address)
{
    // Only the identifying fields are set here. The outcome stays at its default Sent until
    // takeStatus, takeException or a skip overwrites it.
    RecipientResult r;
    r.position = position;
    r.entry = entry;
    r.address = address;
    return r;
}

} // namespace

SmtpDelivery smtpDelivery(const SmtpServer& server)
{
    // The server is captured by value, so the delivery stays valid after the caller's SmtpServer
    // is gone. The message number is ignored here; only the dry run uses it.
    return [server](const SmtpEnvelope& envelope, const BuiltMessage& message, int) {
        return sendSmtpMessageResponsive(server, envelope, message.bytes);
    };
}

QString dryRunFileName(int number, const QString& address)
{
    QString safe;
    // Control characters and the characters Windows forbids in file names become "_". For example,
    // "a/b@x" becomes "a_b@x".
    for (QChar c : address)
        safe += (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QChar('_') : c;
    // An empty result or a leading dot gets a "_" prefix. For example, ".hidden" becomes
    // "_.hidden" and an empty address becomes "_".
    if (safe.isEmpty() || safe.startsWith(QChar('.')))
        safe.prepend(QChar('_'));
    return QStringLiteral("%1-%2.eml").arg(number, 3, 10, QChar('0')).arg(safe);
}

SmtpDelivery dryRunDelivery(const QString& folder)
{
    return [folder](const SmtpEnvelope& envelope, const BuiltMessage& message, int number) -> Status {
        // The folder is created again for every message, so a folder removed during the run is
        // recreated instead of failing the later writes.
        if (!QDir().mkpath(folder))
            return makeError(QStringLiteral("フォルダーを作成できません: ") + folder);
        const QString path = QDir(folder).filePath(dryRunFileName(number, envelope.to));
        const Status written = platform::writeFileAtomically(path, message.bytes);
        if (!written)
            return makeError(path + QStringLiteral(": ") + written.errorText());
        return {};
    };
}

SendRun::SendRun(SendRunInput input, SendRunHooks hooks, platform::Dialogs& dialogs)
    : m_in(std::move(input)), m_hooks(std::move(hooks)), m_dialogs(dialogs)
{
}

void SendRun::wait(int ms)
{
    if (m_hooks.wait)
        m_hooks.wait(ms);
}

void SendRun::status(const QString& text)
{
    if (m_hooks.status)
        m_hooks.status(text);
}

QString SendRun::statusLine(int i, int n, const RecipientEntry& e) const
{
    return QStringLiteral("メール送信中(%1/%2) TO:%3").arg(i).arg(n).arg(e.name.isEmpty() ? e.address : e.name);
}

// Every recipient, including skipped ones and the record copy, passes through here exactly once,
// so sent + skipped + failed equals the size of results.
void SendRun::record(RecipientResult r)
{
    switch (r.outcome) {
    case Outcome::Sent: ++m_report.sent; break;
    case Outcome::Skipped: ++m_report.skipped; break;
    case Outcome::Failed:
        ++m_report.failed;
        // Only the first failure is kept. The address is preferred, and the raw entry text is used
        // when parsing produced no address.
        if (m_report.firstFailure.isEmpty())
            m_report.firstFailure = (r.address.isEmpty() ? r.entry : r.address) + QStringLiteral(": ") + r.reason;
        break;
    }
    m_report.results << std::move(r);
}

void SendRun::finish()
{
    if (m_report.failed == 0) {
        status(texts::sendingFinished);
        m_report.finalMessage = texts::allSent;
    } else {
        // With failures, both the status line and the final message give the counts. For example,
        // 3 sent and 1 failed gives "送信 3 件、失敗 1 件" followed by the first failure.
        status(texts::sendingFinished + QStringLiteral(" (送信 %1 件、失敗 %2 件)").arg(m_report.sent).arg(m_report.failed));
        m_report.finalMessage = QStringLiteral("送信 %1 件、失敗 %2 件\r\n最初の失敗: %3")
                                    .arg(m_report.sent).arg(m_report.failed).arg(m_report.firstFailure);
    }
    m_dialogs.message(m_report.finalMessage);
}

std::optional<SendRun::Texts> SendRun::mergedTexts(const QString& toName, const QString& toAddress,
                                                   const QString& fromAddress)
{
    // A body that is only whitespace counts as missing. The user is told here, so callers only
    // turn the nullopt into an error.
    if (m_in.templateText.trimmed().isEmpty()) {
        m_dialogs.message(texts::noBody);
        return std::nullopt;
    }
    const MergeRequest request{m_in.templateText, toName, toAddress, m_in.senderName, fromAddress};
    // Without a mergeBody hook the template is used unmerged. Without a normalize hook, the
    // subject and body pass through unchanged.
    const QString merged = m_hooks.mergeBody ? m_hooks.mergeBody(request) : m_in.templateText;
    auto normalize = [&](const QString& t) { return m_hooks.normalize ? m_hooks.normalize(t) : t; };
    return Texts{normalize(m_in.subject), normalize(merged)};
}

Status SendRun::SendSmtpMessage(const QString& senderName, const QString& senderAddress,
                                const QString& toAddress, const QString& toName)
{
    const auto texts = mergedTexts(toName, toAddress, senderAddress);
    if (!texts)
        return makeError(texts::noBody);
    OutgoingMessage message;
    message.senderName = senderName;
    message.senderAddress = senderAddress;
    message.recipientAddress = toAddress;
    message.subject = texts->subject;
    message.body = texts->body;
    // The charset comes from the recipient's option symbol when there is one; otherwise the run's
    // default from RadioGroup2 applies.
    message.charset = m_encodeStr.isEmpty() ? m_in.defaultCharset : m_encodeStr;
    message.attachmentPaths = m_in.attachmentPaths;
    auto built = buildOutgoingMessage(message);
    if (!built)
        return built.error();
    // The 500 ms wait comes after building, so a message that fails to build is reported without
    // waiting.
    wait(500);
    if (!m_hooks.deliverSmtp)
        return makeError(QStringLiteral("送信先が設定されていません"));
    // The message number is raised only when a built message reaches delivery. Skipped or
    // unbuildable recipients therefore leave no gap in the dry-run file numbers.
    return m_hooks.deliverSmtp(SmtpEnvelope{senderAddress, toAddress}, *built, ++m_messageNumber);
}

SendReport SendRun::runSmtp()
{
    m_report = {};
    // Every early return below leaves ran false and all counts at zero, and no final message is
    // shown.
    if (m_dialogs.confirm(texts::smtpQuestion, platform::Answer::Yes) != platform::Answer::Yes)
        return m_report;
    // Unlike mergedTexts, this check is not trimmed. A whitespace-only template passes here and
    // fails later for each recipient.
    if (m_in.templateText.isEmpty() || m_in.entries.isEmpty())
        return m_report;
    m_encodeStr = m_in.sender.charset;
    m_senderAddress = m_in.sender.address;
    if (m_senderAddress.isEmpty())
        return m_report;
    // A blank subject asks a second question only when the first confirmation was already answered
    // Yes.
    if (m_in.subject.trimmed().isEmpty()
        && m_dialogs.confirm(texts::blankSubject, platform::Answer::Yes) != platform::Answer::Yes)
        return m_report;
    if (m_hooks.clearSelection)
        m_hooks.clearSelection();
    m_report.ran = true;

    const int n = int(m_in.entries.size());
    bool senderListed = false;
    for (int i = 1; i <= n; ++i) {
        const RecipientEntry& e = m_in.entries[i - 1];
        if (!e.checked)
            continue;
        if (e.text.contains(m_senderAddress, Qt::CaseInsensitive))
            senderListed = true;
        RecipientResult r = resultFor(i, e.text, e.address);
        try {
            // m_encodeStr is set before the address check, so after the loop it holds the charset
            // of the last checked entry. The record copy uses that charset.
            m_encodeStr = e.charset;
            status(statusLine(i, n, e));
            // The 5000 ms wait comes before each checked entry, including entries that are then
            // skipped for having no address.
            wait(5000);
            if (e.address.isEmpty()) {
                r.outcome = Outcome::Skipped;
                r.reason = QStringLiteral("アドレスがありません");
            } else {
                const Status s = SendSmtpMessage(m_in.senderName, m_senderAddress, e.address, e.name);
                takeStatus(r, s);
            }
        } catch (const std::exception& ex) {
            takeException(r, ex);
        }
        record(std::move(r));
    }

    // The record copy to the sender, unless the sender already was a checked recipient; its
    // character set is the one the last parse left.
    if (!senderListed) {
        // Position 0 and recordCopy mark this result apart from the list entries. Its entry text
        // is the sender field as typed.
        RecipientResult r = resultFor(0, m_in.sender.text, m_senderAddress);
        r.recordCopy = true;
        try {
            const Status s = SendSmtpMessage(m_in.senderName, m_senderAddress, m_senderAddress, m_in.senderName);
            takeStatus(r, s);
        } catch (const std::exception& ex) {
            takeException(r, ex);
        }
        record(std::move(r));
    }
    finish();
    return m_report;
}

SendReport SendRun::runMailer()
{
    m_report = {};
    if (m_dialogs.confirm(texts::mailerQuestion, platform::Answer::Yes) != platform::Answer::Yes)
        return m_report;
    // Any path other than Thunderbird, including Smtp, goes through the Outlook branch below.
    const bool thunderbird = m_in.path == SendPath::Thunderbird;
    // The Thunderbird path is checked before the template, so a missing path is reported even when
    // the body is empty too.
    if (thunderbird && !isThunderbirdPathSet(m_in.thunderbirdPath)) {
        m_dialogs.message(texts::thunderbirdPath);
        return m_report;
    }
    if (m_in.templateText.isEmpty())
        return m_report;
    if (m_in.subject.trimmed().isEmpty()
        && m_dialogs.confirm(texts::blankSubject, platform::Answer::Yes) != platform::Answer::Yes)
        return m_report;
    m_encodeStr = m_in.sender.charset;
    m_senderAddress = m_in.sender.address;
    if (m_senderAddress.isEmpty())
        return m_report;
    if (m_hooks.clearSelection)
        m_hooks.clearSelection();
    // The list is checked for emptiness only after the selection is cleared, and unlike the SMTP
    // run an empty list is reported to the user.
    if (m_in.entries.isEmpty()) {
        m_dialogs.message(texts::noRecipients);
        return m_report;
    }
    m_report.ran = true;

    const int n = int(m_in.entries.size());
    for (int i = 1; i <= n; ++i) {
        const RecipientEntry& e = m_in.entries[i - 1];
        if (!e.checked)
            continue;
        RecipientResult r = resultFor(i, e.text, e.address);
        try {
            m_encodeStr = e.charset;
            status(statusLine(i, n, e));
            // Thunderbird waits 4000 ms before each checked entry and Outlook waits 5000 ms.
            wait(thunderbird ? 4000 : 5000);
            Status s;
            // Since the merge happens per recipient, a missing body is reported and counted as a
            // failure for every checked entry that has an address.
            if (e.address.isEmpty()) {
                r.outcome = Outcome::Skipped;
                r.reason = QStringLiteral("アドレスがありません");
            } else if (const auto texts = mergedTexts(e.name, e.address, m_senderAddress); !texts) {
                s = makeError(texts::noBody);
            } else if (thunderbird) {
                const ComposeInput in{m_in.senderName, m_senderAddress, e.name, e.address,
                                      texts->subject, texts->body, m_in.attachmentPaths};
                if (m_hooks.deliverThunderbird) {
                    s = m_hooks.deliverThunderbird(in);
                } else {
                    ThunderbirdHooks th;
                    th.wait = m_hooks.wait;
                    th.status = m_hooks.status;
                    th.message = [this](const QString& t) { m_dialogs.message(t); };
                    s = SendThunderbirdMessage(m_in.thunderbirdPath, in, th);
                }
            } else {
                const OutlookInput in{e.address, texts->subject, texts->body, m_in.exchangerAccount,
                                      m_in.attachmentPaths};
                if (m_hooks.deliverOutlook) {
                    s = m_hooks.deliverOutlook(in);
                } else {
                    OutlookHooks oh{m_hooks.wait, [this](const QString& t) { m_dialogs.message(t); }};
                    auto outlook = systemOutlook();
                    s = SendOutlookMessage(*outlook, in, oh);
                }
            }
            // Skipped results keep their outcome and reason; every other branch turns its Status
            // into Sent or Failed.
            if (r.outcome != Outcome::Skipped) {
                takeStatus(r, s);
            }
        } catch (const std::exception& ex) {
            takeException(r, ex);
        }
        record(std::move(r));
    }
    finish();
    return m_report;
}

} // namespace lark::sender
