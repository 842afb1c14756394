/*
 * Converts between the archive's stored message form and text. Dates are kept as wall-clock values
 * tagged UTC and written or read as "yyyy/MM/dd HH:mm:ss". Text is cut to column sizes counted in
 * the archive's units, and file names and extensions are trimmed and typed. prepareStoredMessage
 * gathers a shown message's edit fields, file bytes and editor text into a StoredMessage, refusing
 * a missing or bad date and an Outlook item without a message id.
 */
#include "MessageRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace lark::store {

QDateTime wallClock(const QDate& date, const QTime& time)
{
    // Tagging with UTC keeps the fields exactly as given, so they never shift with a local zone's
    // daylight rules.
    return QDateTime(date, time, Qt::UTC);
}

QDateTime wallClock(const QDateTime& anyDateTime)
{
    // date() and time() keep their fields even when a local value fell into a zone gap.
    return wallClock(anyDateTime.date(), anyDateTime.time());
}

QString formatMessageDate(const QDateTime& date)
{
    return date.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

std::optional<QDateTime> parseMessageDate(const QString& text)
{
    // The form formatMessageDate writes, read without the expression (lists read it per row).
    if (text.size() == 19 && text.at(4) == u'/' && text.at(7) == u'/' && text.at(10) == u' ' && text.at(13) == u':'
        && text.at(16) == u':') {
        // number returns -1 at any non-digit, which the check below catches.
        auto number = [&text](int from, int length) {
            int n = 0;
            for (int i = from; i < from + length; ++i) {
                const char16_t c = text.at(i).unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
        // An invalid date falls through to the expression below, which also rejects it. A
        // digit-only hour of 25 passes here, but QTime refuses it and the text is rejected.
        if (date.isValid() && hour >= 0 && minute >= 0 && second >= 0) {
            const QTime time(hour, minute, second);
            if (!time.isValid())
                return std::nullopt;
            return wallClock(date, time);
        }
    }
    // The general form allows 1 to 4 digit years, 1 or 2 digit parts and blanks around the text. A
    // missing time means midnight and missing seconds mean 0. A two-digit year is taken as
    // written, not widened.
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})/(\d{1,2})/(\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(0, 0, 0);
    if (!m.captured(4).isEmpty())
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return wallClock(date, time);
}

QString fitToColumn(const QString& text, int size)
{
    // The archive's character set keeps a character outside the basic plane as two halves of
    // three bytes each, and a column counts both; every other character is one of at most three
    // bytes. A column of size characters holds size such units.
    int units = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A lone surrogate counts as one unit, and a valid pair counts as two and is never split.
        // With size 3 and "ab" followed by a pair, the pair would reach 4 units, so "ab" is
        // returned.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const int width = pair ? 2 : 1;
        if (units + width > size)
            return text.left(i);
        units += width;
        i += width;
    }
    return text;
}

// The extension includes its dot and its case is ignored, so ".EML" gives "1"; anything else,
// empty included, gives "0".
QString fileTypeCode(const QString& extension)
{
    if (extension.compare(QLatin1String(".eml"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (extension.compare(QLatin1String(".msg"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("2");
    return QStringLiteral("0");
}

namespace {
QString trimBlanksAndControls(const QString& s)
{
    // Other_Control also drops controls that isSpace misses, such as NUL or ESC.
    auto drop = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && drop(s.at(b)))
        ++b;
    while (e > b && drop(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}
} // namespace

QString storedFileName(const QString& path)
{
    return trimBlanksAndControls(QFileInfo(path).fileName());
}

QString storedFileExtension(const QString& fileName)
{
    // The extension starts at the last dot: "a.tar.gz" gives ".gz", and a name without a dot gives
    // an empty extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    return trimBlanksAndControls(fileName.mid(dot));
}

namespace {
QString crlfLines(QString text)
{
    // Every line end form is folded to LF first, with CR LF handled before a lone CR so it yields
    // one break. Every LF then becomes CR LF, so mixed input comes out uniform.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}
} // namespace

Result<StoredMessage> prepareStoredMessage(const shell::ShownMessage& shown)
{
    // The edit fields go by position: 0 is the message id, 1 the date, 2 the account key, and 3 to
    // 7 sender, recipient and subject.
    const QString& dateText = shown.edits[1];
    if (dateText.trimmed().isEmpty())
        return makeError(kNoDateRefused + QFileInfo(shown.mailFile).fileName());
    const std::optional<QDateTime> date = parseMessageDate(dateText);
    if (!date)
        return makeError(QStringLiteral("'%1' is not a valid date and time").arg(dateText));

    // An Outlook item without an Internet message id (a draft, an item saved before sending)
    // has no key of its own: storing it would replace every other such item of that second.
    if (shown.edits[0].trimmed().isEmpty() && fileTypeCode(storedFileExtension(storedFileName(shown.mailFile))) == "2")
        return makeError(kNoMessageIdRefused + QFileInfo(shown.mailFile).fileName());
    if (shown.mailFile.isEmpty())
        return makeError(QStringLiteral("no mail file to store"));

    StoredMessage m;
    // Bytes the reader already holds are used as they are; only without them is the file read. An
    // error during the read is reported as well as a failed open.
    if (!shown.mailData.isNull()) {
        m.mailDat = shown.mailData; // the reader's bytes of that file
    } else {
        QFile file(shown.mailFile);
        if (!file.open(QIODevice::ReadOnly))
            return makeError(QStringLiteral("cannot read %1: %2").arg(shown.mailFile, file.errorString()));
        m.mailDat = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return makeError(QStringLiteral("cannot read %1: %2").arg(shown.mailFile, file.errorString()));
    }
    // Each field is cut to its column's size in archive units, so an over-long value is shortened
    // rather than refused.
    m.key.id = fitToColumn(shown.edits[0], kIdSize);
    m.key.date = *date;
    m.accountKey = fitToColumn(shown.edits[2], kAccountKeySize);
    m.senderName = fitToColumn(shown.edits[3], kNameSize);
    m.senderAddress = fitToColumn(shown.edits[4], kAddressSize);
    m.recieveName = fitToColumn(shown.edits[5], kNameSize);
    m.recieveAddress = fitToColumn(shown.edits[6], kAddressSize);
    m.subject = fitToColumn(shown.edits[7], kSubjectSize);
    // Only the first character of the type number is kept, so 12 stores "1".
    m.dtype = QString::number(shown.mdatType).left(1);
    const QString name = storedFileName(shown.mailFile);
    m.fileName = fitToColumn(name, kFileNameSize);
    m.fileExt = fitToColumn(storedFileExtension(name), kFileExtSize);
    // The type code comes from the extension before fitting, so cutting fileExt cannot change it.
    m.ftype = fileTypeCode(storedFileExtension(name));
    // The body is stored with CR LF line ends, whatever the editor used.
    m.mailBody = crlfLines(shown.editorText);
    return m;
}

} // namespace lark::store
