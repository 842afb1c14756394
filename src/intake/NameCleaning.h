#pragma once
// Cleaning of names and texts that come from a message before they are shown: attachment names
// lose what could spoof them or lead out of a folder, header texts lose control characters.
#include <QString>

namespace lark::intake {

// An attachment name as the lists show it and as files are named after it: folder parts are
// cut off ("/" and "\" separate them), control characters and bidirectional marks, embeddings,
// overrides and isolates are removed ("evil<U+202E>txt.exe" shows as "eviltxt.exe"), and "."
// or ".." leave nothing. The result may be empty; the reader's rules for nameless parts apply.
QString cleanAttachmentName(const QString& name);

// A header value for a single-line edit: a tab becomes a blank, every other control character
// (C0, DEL, C1, NUL) is removed.
QString withoutControlCharacters(const QString& text);

} // namespace lark::intake
