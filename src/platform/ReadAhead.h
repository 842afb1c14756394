#pragma once
// Reading many small files quickly: asking the system to read a file into its cache ahead of
// its use, so that the reads of many small files overlap instead of waiting for the disk one
// file at a time, and reading a whole regular file with as few calls as it takes.
#include <QByteArray>
#include <QString>

#include <optional>

namespace lark::platform {

// A hint only: nothing happens when the file cannot be opened or is not a regular file.
void hintWillRead(const QString& path);

// The bytes of a regular file (what a growing file gained meanwhile included), or nullopt for
// anything else (missing, unreadable, a directory, a pipe, a device) or a failed read. Opening
// a pipe does not wait for a writer.
std::optional<QByteArray> readRegularFile(const QString& path);

} // namespace lark::platform
