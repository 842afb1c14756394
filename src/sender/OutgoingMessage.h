#pragma once
// The message the bulk sender sends to one recipient, built with GMime.
//
// - No files: a single "text/plain" part in the message's character set, base64.
// - Files: "multipart/mixed" with the preamble line "This is a multi-part message in MIME
//   format", the text as the first part (quoted-printable), then one "application/octet-stream"
//   attachment per file (base64), its file name an encoded word when it is not plain ASCII.
// - Subject and sender name are "B" encoded words in the message's character set when they are
//   not plain ASCII; the recipient header holds the bare address.
#include "platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lark::sender {

inline constexpr const char* kCharsetJis = "ISO-2022-JP";
inline constexpr const char* kCharsetUtf8 = "UTF-8";

struct OutgoingMessage {
    QString senderName;
    QString senderAddress;
    QString recipientAddress;
    QString subject;             // already normalised
    QString body;                // already merged and normalised
    QString charset = kCharsetJis; // "ISO-2022-JP" or "UTF-8"
    QStringList attachmentPaths; // in list order
    QDateTime date;              // empty: now
};

struct BuiltMessage {
    QByteArray bytes;        // the whole message, CR LF line ends
    QString charset;         // the character set written
    QStringList skippedFiles; // attachments that could not be read (left out)
};

// Builds the message. Texts that ISO-2022-JP cannot carry (characters outside JIS X 0208, such
// as emoji) make the message UTF-8 instead of losing those characters.
Result<BuiltMessage> buildOutgoingMessage(const OutgoingMessage& message);

// A header text as written: unchanged when it is plain ASCII, else "B" encoded words in charset,
// each at most 66 characters, joined by a blank.
QByteArray encodeHeaderText(const QString& text, const QString& charset);

} // namespace lark::sender
