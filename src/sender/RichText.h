#pragma once
// Our own small RTF reader and writer for the message template: Qt reads and writes no RTF.
// The writer produces RTF that common word processors open (font and colour tables, \f \fs
// \cf \b \i \ul, \par, \tab, non-ASCII as \uN with a "?" fallback). The reader takes that and
// what typical editors write: \'hh bytes in the document's (or the font's) code page, CP932
// included, \uN with \ucN, and skips \* destinations, pictures, objects and the like.
#include "platform/Result.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace lark::sender {

// Whether the bytes start like an RTF file ("{\rtf", blanks before it allowed).
bool isRtf(const QByteArray& bytes);

QByteArray writeRtf(const QTextDocument& doc);

// Replaces the document's content by the RTF text. Fails on text that is not RTF.
Status readRtf(const QByteArray& bytes, QTextDocument& doc);

// Loads a template file into the document: RTF when it is RTF, else the bytes as UTF-8 plain
// text (a byte-order mark skipped).
Status loadTemplateFile(const QString& path, QTextDocument& doc);
// Writes the document as RTF (atomically).
Status saveTemplateFile(const QString& path, const QTextDocument& doc);
// The plain text of a template file (RTF or plain text), as the senders merge it.
Result<QString> templateTextOfFile(const QString& path);

} // namespace lark::sender
