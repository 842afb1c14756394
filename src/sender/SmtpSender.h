#pragma once
// One SMTP session per message, through libcurl over OpenSSL.
//
// TLS use by port: 25 requires STARTTLS (the session fails when the server does not offer it),
// 465 is TLS from the first byte, 587 uses STARTTLS when the server offers it, any other port
// talks in the clear. TLS is 1.2 or newer; the server certificate is checked against the trust
// store and the host name unless verification is switched off for the server.
#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lark::sender {

enum class TlsUse { None, StartTlsWhenOffered, StartTlsRequired, Implicit };

TlsUse tlsUseForPort(int port);

struct SmtpServer {
    QString host = QStringLiteral("localhost");
    QString port = QStringLiteral("25"); // as typed; must be a number
    QString user;                        // empty: no login
    QString password;
    bool verifyCert = true;              // settings key "SMTP_VerifyCert"
    QString caFile;                      // certificates to trust; empty: the system's trust store
    int connectTimeoutSeconds = 30;
    int stallTimeoutSeconds = 60;        // a session that moves no data this long fails
};

struct SmtpEnvelope {
    QString from; // MAIL FROM address
    QString to;   // RCPT TO address
};

// Sends the message bytes (CR LF lines) in a session of its own. A failure carries a reason
// that names the server and what went wrong (connection, TLS, certificate, login, refusal).
Status SendSmtpMessage(const SmtpServer& server, const SmtpEnvelope& envelope, const QByteArray& message);

// The same session on a worker thread; the calling thread keeps processing its events (Delay)
// until the session has ended, so a window stays responsive.
Status sendSmtpMessageResponsive(const SmtpServer& server, const SmtpEnvelope& envelope,
                                 const QByteArray& message);

} // namespace lark::sender
