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

} // namespace lark::platform
