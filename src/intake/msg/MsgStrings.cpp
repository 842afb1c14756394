/*
 * Decodes the string and time values of .msg properties. 8-bit text is decoded by a Windows code
 * page mapped to a charset name, UTF-16LE text byte pair by byte pair, and FILETIME values become
 * local QDateTime. decodeString8 strips trailing NULs first. It then falls back to windows-1252 or
 * windows-31j when the bytes contradict a declared UTF-8 or ISO-2022-JP code page.
 */
#include "MsgStrings.h"

#include "intake/TextCodec.h"

#include <QStringDecoder>

namespace lark::intake::msg {

namespace {

bool isValidUtf8(const QByteArray& bytes)
{
    // Stateless keeps no partial sequence for a later call, so the whole buffer is judged at once.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = d.decode(bytes); // decode() is lazy: convert it for real
    return !d.hasError();
}

} // namespace

QString charsetForCodePage(int cp)
{
    switch (cp) {
    case 932: return QStringLiteral("windows-31j");
    case 936: return QStringLiteral("gbk");
    case 949: return QStringLiteral("ks_c_5601-1987");
    case 950: return QStringLiteral("big5");
    case 874: return QStringLiteral("windows-874");
    case 20127: return QStringLiteral("us-ascii");
    case 20866: return QStringLiteral("koi8-r");
    case 21866: return QStringLiteral("koi8-u");
    case 20932:
    case 51932: return QStringLiteral("euc-jp");
    case 51936: return QStringLiteral("gb2312");
    case 51949: return QStringLiteral("euc-kr");
    case 52936: return QStringLiteral("hz-gb-2312");
    case 54936: return QStringLiteral("GB18030");
    case 50220:
    case 50221:
    case 50222: return QStringLiteral("iso-2022-jp");
    case 1200: return QStringLiteral("utf-16le");
    case 65000: return QStringLiteral("utf-7");
    case 65001: return QStringLiteral("utf-8");
    default: break;
    }
    // Example: 1251 gives "windows-1251" and 28595 gives "iso-8859-5"; 437 or 0 falls through to
    // "windows-1252".
    if (cp >= 1250 && cp <= 1258)
        return QStringLiteral("windows-%1").arg(cp);
    if (cp >= 28591 && cp <= 28606)
        return QStringLiteral("iso-8859-%1").arg(cp - 28590);
    return QStringLiteral("windows-1252");
}

QString decodeString8(const QByteArray& bytes, int codePage)
{
    QByteArray b = bytes;
    while (!b.isEmpty() && b.back() == '\0')
        b.chop(1);
    // A value made only of NULs returns an empty string without being decoded.
    if (b.isEmpty())
        return {};
    // A declared UTF-8 that is none (8-bit text written by a Western client): windows-1252.
    if (codePage == 65001 && !isValidUtf8(b))
        return decodeText(b, QStringLiteral("windows-1252"));
    if (codePage >= 50220 && codePage <= 50222 && !looksLikeIso2022Jp(b))
        return decodeText(b, QStringLiteral("windows-31j"));
    return decodeText(b, charsetForCodePage(codePage));
}

QString decodeUnicode(const QByteArray& bytes)
{
    const qsizetype units = bytes.size() / 2;
    QString s(units, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    for (qsizetype i = 0; i < units; ++i)
        s[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    while (!s.isEmpty() && s.back() == QChar(0))
        s.chop(1);
    return s;
}

QDateTime fromFileTime(quint64 fileTime)
{
    // 1601-01-01 to 1970-01-01 in 100 ns units; the last FILETIME of the year 9999.
    constexpr quint64 kEpochShift = 116444736000000000ULL;
    constexpr quint64 kYear9999End = 2650467743999999999ULL;
    if (fileTime == 0 || fileTime > kYear9999End)
        return {};
    // Example: a fileTime equal to kEpochShift gives 0 ms, which is 1970-01-01 00:00 UTC; smaller
    // values give negative ms and dates before 1970. Dividing by 10000 turns 100 ns units into
    // milliseconds.
    const qint64 ms = (qint64(fileTime) - qint64(kEpochShift)) / 10000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}

} // namespace lark::intake::msg
