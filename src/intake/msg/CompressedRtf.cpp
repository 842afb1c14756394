/*
 * Decodes the compressed RTF stream. The header is read little-endian, "MELA" data is returned as
 * stored after a bounds check, and "LZFu" data is CRC-checked over the bytes after the header up
 * to the declared end and then expanded. Expansion keeps a 4096-byte ring dictionary seeded with
 * the preset text and writes every output byte into it. Each control byte governs the next eight
 * tokens, lowest bit first.
 */
#include "CompressedRtf.h"

#include <QtEndian>

#include <array>

namespace lark::intake::msg {

namespace {

constexpr quint32 kLzfu = 0x75465A4C; // "LZFu"
constexpr quint32 kMela = 0x414C454D; // "MELA"
constexpr int kHeader = 16;
constexpr int kDictSize = 4096;
// Never more than this much RTF, whatever the header declares.
constexpr qsizetype kMaxRaw = 64 * 1024 * 1024;

const char kPreset[] = "{\\rtf1\\ansi\\mac\\deff0\\deftab720{\\fonttbl;}{\\f0\\fnil \\froman \\fswiss \\fmodern "
                       "\\fscript \\fdecor MS Sans SerifSymbolArialTimes New RomanCourier{\\colortbl\\red0\\green0"
                       "\\blue0\r\n\\par \\pard\\plain\\f0\\fs20\\b\\i\\u\\tab\\tx";

// Builds the 256-entry lookup table once, on first use, each entry from its index by eight shift
// steps.
const std::array<quint32, 256>& crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            t[i] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

QByteArray compressedRtfPreset()
{
    return QByteArray(kPreset, qsizetype(sizeof(kPreset) - 1));
}

quint32 compressedRtfCrc(const char* data, qsizetype size)
{
    const auto& table = crcTable();
    quint32 crc = 0;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ uchar(data[i])) & 0xFF] ^ (crc >> 8);
    return crc;
}

std::optional<QByteArray> decompressRtf(const QByteArray& data)
{
    if (data.size() < kHeader)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const quint32 compSize = qFromLittleEndian<quint32>(p);
    const quint32 rawSize = qFromLittleEndian<quint32>(p + 4);
    const quint32 type = qFromLittleEndian<quint32>(p + 8);
    const quint32 crc = qFromLittleEndian<quint32>(p + 12);
    if (rawSize > kMaxRaw)
        return std::nullopt;
    // compSize counts the bytes after its own field; take no more than the data holds.
    const qsizetype end = qMin<qsizetype>(data.size(), qsizetype(compSize) + 4);
    // Example: compSize 8 gives end 12, shorter than the header, so the data is rejected; compSize
    // 100 over 90 bytes of data gives end 90.
    if (end < kHeader)
        return std::nullopt;

    if (type == kMela) {
        // The stored RTF must fit entirely after the header; rawSize is the only length used for
        // this type.
        if (qsizetype(rawSize) > data.size() - kHeader)
            return std::nullopt;
        return data.mid(kHeader, rawSize);
    }
    if (type != kLzfu)
        return std::nullopt;
    if (compressedRtfCrc(data.constData() + kHeader, end - kHeader) != crc)
        return std::nullopt;

    std::array<char, kDictSize> dict{};
    const QByteArray preset = compressedRtfPreset();
    std::copy(preset.begin(), preset.end(), dict.begin());
    int writePos = int(preset.size());

    QByteArray out;
    // The reservation is capped by both the declared size and a multiple of the compressed length,
    // so a large rawSize over a few bytes reserves little.
    out.reserve(qMin<qsizetype>(rawSize, (end - kHeader) * 9));
    qsizetype in = kHeader;
    while (in < end) {
        const uchar control = p[in++];
        for (int bit = 0; bit < 8; ++bit) {
            if (in >= end)
                break;
            // A clear bit is a literal byte; a set bit is a two-byte reference into the
            // dictionary.
            if (!(control & (1 << bit))) {
                if (out.size() >= qsizetype(rawSize))
                    return out;
                const char c = char(p[in++]);
                out.append(c);
                dict[size_t(writePos)] = c;
                writePos = (writePos + 1) % kDictSize;
                continue;
            }
            if (in + 2 > end)
                return std::nullopt;
            // The reference is big-endian: for bytes 0x12 0x34 the offset is 0x123 (291) and the
            // length is 4 + 2 = 6.
            const quint16 ref = quint16((p[in] << 8) | p[in + 1]);
            in += 2;
            int offset = ref >> 4;
            const int length = (ref & 0x0F) + 2;
            if (offset == writePos)
                return out; // the end marker
            // Copying advances offset one byte at a time through the dictionary it is also
            // writing, so a reference may overlap the bytes it produces.
            for (int k = 0; k < length; ++k) {
                if (out.size() >= qsizetype(rawSize))
                    return out;
                const char c = dict[size_t(offset)];
                offset = (offset + 1) % kDictSize;
                out.append(c);
                dict[size_t(writePos)] = c;
                writePos = (writePos + 1) % kDictSize;
            }
        }
    }
    return out;
}

} // namespace lark::intake::msg
