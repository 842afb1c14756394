#pragma once
// Strings of an Outlook item: Unicode values (UTF-16LE) and 8-bit values in the item's code
// page, and the charset name of a Windows code page.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace lark::intake::msg {

// The charset the reader decodes a Windows code page with ("windows-1252" for 0 and for code
// pages it does not know).
QString charsetForCodePage(int codePage);

// An 8-bit string value in that code page; trailing NULs dropped. Code pages 50220 to 50222
// (ISO-2022-JP) are read as JIS when the bytes hold JIS escapes, else as CP932, which is what
// Outlook keeps in 8-bit values of such items.
QString decodeString8(const QByteArray& bytes, int codePage);

// A Unicode string value (UTF-16LE); trailing NULs dropped, an odd last byte ignored.
QString decodeUnicode(const QByteArray& bytes);

// A FILETIME (100 ns since 1601-01-01 UTC) in local time; invalid for 0 and for values outside
// the years 1601 to 9999.
QDateTime fromFileTime(quint64 fileTime);

} // namespace lark::intake::msg
