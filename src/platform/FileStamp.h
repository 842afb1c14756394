#pragma once
// A file's stamp: what tells one state of its content from any other without reading it (the
// device and inode it lives in, its size, and the times of its last write and last change).
// Any write through the file system changes the stamp; a copy put in its place has another.
#include <QByteArray>
#include <QString>

namespace lark::platform {

// The stamp as text ("device inode size mtime-ns ctime-ns"); empty when the file cannot be
// examined.
QByteArray fileStamp(const QString& path);

// Writes a small note file by writing a temporary file beside it and renaming it over, without
// waiting for the disk: a reader sees the old note or the new one, or none after a crash.
bool writeNoteFile(const QString& path, const QByteArray& data);

} // namespace lark::platform
