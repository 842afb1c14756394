#pragma once
// Asking the system to read a file into its cache ahead of its use, so that the reads of many
// small files overlap instead of waiting for the disk one file at a time.
#include <QString>

namespace lark::platform {

// A hint only: nothing happens when the file cannot be opened.
void hintWillRead(const QString& path);

} // namespace lark::platform
