#pragma once
// The compressed RTF of an Outlook item (PR_RTF_COMPRESSED, 0x1009): a 16-byte header (size,
// raw size, "LZFu" or "MELA", CRC) followed by LZ-compressed data that refers back into a
// 4096-byte dictionary preset with 207 bytes of common RTF, or by the RTF itself ("MELA").
#include <QByteArray>

#include <optional>

namespace lark::intake::msg {

// The RTF; nullopt for data that is damaged (short header, unknown type, CRC mismatch, a
// reference past the end). Output never grows beyond the declared raw size.
std::optional<QByteArray> decompressRtf(const QByteArray& data);

// The CRC-32 variant of the format (initial value 0, no final inversion).
quint32 compressedRtfCrc(const char* data, qsizetype size);

// The preset dictionary text (207 bytes).
QByteArray compressedRtfPreset();

} // namespace lark::intake::msg
