#pragma once
// Reading a list of mail files ahead of their use: a thread of its own reads each Internet
// message file of the list and parses it, a few files ahead of the caller, who then takes the
// bytes and the parsed message instead of reading and parsing the file itself. A bulk store
// reads with both cores this way; what the reading then does with the message (the display, the
// decryption, the context's fields) stays on the caller's thread.
#include "MimeMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace lark::intake {

// One file as read and parsed.
struct ParsedFile {
    QString path; // absolute
    QByteArray bytes;
    std::shared_ptr<MimeMessage> message;
};

class ParseAhead {
public:
    explicit ParseAhead(QStringList files);
    ~ParseAhead(); // stops the thread

    // The reading of the next file of the list, which must be file: the caller asks for every
    // file of the list in its order. Nothing for an Outlook item, or a file that could not be
    // read (the caller reads it itself and meets the error).
    std::optional<ParsedFile> take(const QString& file);

private:
    struct Shared;
    std::unique_ptr<Shared> m;
};

} // namespace lark::intake
