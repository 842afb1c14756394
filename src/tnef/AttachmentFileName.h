#pragma once
// File names for what the extraction writes: making a name from the stream safe to use, and the
// numbered variants tried when a name is taken ("Body.txt", "Body1.txt", "Body2.txt", ...).
#include <QString>

namespace lark::tnef {

// The name written when a stream's name leaves nothing usable.
inline constexpr const char UntitledFileName[] = "Untitled.dat";

// A name from the stream made safe to join to the destination folder: folder parts are cut off
// (both "/" and "\" separate them), control and bidirectional-override characters are removed,
// and an empty result, "." or ".." becomes "Untitled.dat". The result never leaves the folder.
QString safeAttachmentFileName(const QString& name);

// The cleaning above without the fallback name: the last folder part of the name with control
// and bidirectional-control characters removed (may be empty, "." or "..").
QString cleanFileNameParts(const QString& name);
// Control characters and explicit direction marks, embeddings, overrides and isolates.
bool isUnsafeNameCharacter(QChar c);

// The name tried for the counter: the name itself for 0, otherwise the name without its
// extension, the counter and the extension ("report.pdf", 1 -> "report1.pdf").
QString numberedFileName(const QString& name, int counter);

// The name cut to at most maxBytes bytes of its file-system encoding (UTF-8), keeping its
// extension (as numberedFileName finds it, when it is shorter than half the limit) and never
// splitting a character; unchanged when it fits.
QString shortenedFileName(const QString& name, int maxBytes);

// The longest file name the folder's file system takes, in bytes (NAME_MAX, 255 at most).
int maxFileNameBytes(const QString& folder);

} // namespace lark::tnef
