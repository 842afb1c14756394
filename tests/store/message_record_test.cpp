// The conversions of the store operation: the date of the header tab, texts cut to their
// columns, the file type and the stored file name.
#include "store/MessageRecord.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark::store;

// Each case goes through parseMessageDate. A case with no expected value must give an empty
// result. Every accepted case must also format back through formatMessageDate as "yyyy/MM/dd
// HH:mm:ss". For example, "2025/1/5 4:03:02" becomes 2025-01-05T04:03:02. A missing seconds part
// or time part counts as zero, and blanks around the text are accepted. 2024/02/29 is accepted but
// 2023/02/29 is refused, and so are hour 24, month 13 and the dotted, dashed and mail-header
// forms.
TEST(MessageDate, ReadsTheHeaderTabFormOnEveryLocale)
{
    struct Case {
        const char* text;
        // A null expected value marks text the parser must refuse.
        const char* expected; // ISO form of the wall-clock value; nullptr: refused
    } cases[] = {
        {"2025/01/31 14:05:09", "2025-01-31T14:05:09"},
        {"2025/1/5 4:03:02", "2025-01-05T04:03:02"},
        {" 2025/01/31 14:05 ", "2025-01-31T14:05:00"},
        {"2025/01/31", "2025-01-31T00:00:00"},
        {"2024/02/29 23:59:59", "2024-02-29T23:59:59"},
        {"", nullptr},
        {"2025/13/01 00:00:00", nullptr},
        {"2023/02/29 00:00:00", nullptr},
        {"2025/01/31 24:00:00", nullptr},
        {"31.01.2025 14:05:09", nullptr},
        {"2025-01-31 14:05:09", nullptr},
        {"Fri, 31 Jan 2025 14:05:09 +0900", nullptr},
    };
    for (const Case& c : cases) {
        const auto d = parseMessageDate(QString::fromUtf8(c.text));
        if (!c.expected) {
            EXPECT_FALSE(d.has_value()) << c.text;
            continue;
        }
        ASSERT_TRUE(d.has_value()) << c.text;
        // Only the first 19 characters of the ISO text are compared, "yyyy-MM-ddTHH:mm:ss", so any
        // zone suffix in the ISO form does not matter.
        EXPECT_EQ(d->toString(Qt::ISODate).left(19), QString::fromLatin1(c.expected)) << c.text;
        // The formatted text must have two-digit fields, e.g. "2025/01/05 04:03:02" for the
        // single-digit case.
        EXPECT_EQ(formatMessageDate(*d), d->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    }
}

// Under a New York zone, 02:30 on 2025/03/09 falls in the hour that clocks skip. The parsed value
// must still format back to 02:30:00, so the zone must not move the fields.
TEST(MessageDate, ValuesInADaylightSavingGapKeepTheirFields)
{
    // 02:30 on this day does not exist in US time zones; the archive's dates have no zone.
    qputenv("TZ", "America/New_York");
    const auto d = parseMessageDate(QStringLiteral("2025/03/09 02:30:00"));
    // TZ is removed right after parsing so it cannot reach later tests; the formatting below runs
    // without it.
    qunsetenv("TZ");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(formatMessageDate(*d), QStringLiteral("2025/03/09 02:30:00"));
}

// The size counts UTF-16 units. A character outside the basic plane costs two, and one that would
// straddle the limit is dropped whole. Worked example: "a" plus 48 emoji is 97 units. At size 64,
// "a" takes 1 unit and 31 emoji take 62, for 63 in all. The 32nd emoji would need units 64 and 65,
// so it is left out. Likewise 63 'b' plus one emoji keeps only the 63 'b'. An empty text stays
// empty, and 65 basic-plane CJK characters cut to 64.
TEST(FitToColumn, CutsToTheColumnsCharactersWithoutSplittingACharacter)
{
    const QString emoji = QString::fromUtf8("😀");
    struct Case {
        QString text;
        int size;
        QString expected;
    } cases[] = {
        {QString(300, QLatin1Char('x')), 256, QString(256, QLatin1Char('x'))},
        {QString(100, QLatin1Char('n')), 64, QString(64, QLatin1Char('n'))},
        {QString(64, QChar(0x6F22)), 64, QString(64, QChar(0x6F22))},
        {QString(65, QChar(0x6F22)), 64, QString(64, QChar(0x6F22))},
        // A character outside the basic plane takes two of the column's characters.
        {emoji.repeated(64), 64, emoji.repeated(32)},
        {QStringLiteral("a") + emoji.repeated(48), 64, QStringLiteral("a") + emoji.repeated(31)},
        {QString(63, QLatin1Char('b')) + emoji, 64, QString(63, QLatin1Char('b'))},
        {QStringLiteral("short"), 64, QStringLiteral("short")},
        {QString(), 16, QString()},
    };
    // The failure message carries the first 20 characters and the size, so the failing case can be
    // told apart.
    for (const Case& c : cases)
        EXPECT_EQ(fitToColumn(c.text, c.size), c.expected) << c.text.left(20).toStdString() << " / " << c.size;
}

// ".eml" gives "1" and ".msg" gives "2" in any letter case. Anything else gives "0", including an
// empty extension and a longer one that starts alike, such as ".emlx".
TEST(FileType, ByExtensionIgnoringCase)
{
    EXPECT_EQ(fileTypeCode(".eml"), "1");
    EXPECT_EQ(fileTypeCode(".EML"), "1");
    EXPECT_EQ(fileTypeCode(".Msg"), "2");
    EXPECT_EQ(fileTypeCode(".txt"), "0");
    EXPECT_EQ(fileTypeCode(""), "0");
    EXPECT_EQ(fileTypeCode(".emlx"), "0");
}

// storedFileName keeps only the base name and strips blanks and control characters around it,
// keeping letter case. storedFileExtension returns only the last suffix with its dot
// ("archive.tar.gz" gives ".gz"), and an empty text when the name has no dot.
TEST(StoredFileName, BaseNameWithoutBlanksAndControls)
{
    EXPECT_EQ(storedFileName("/work/in/REPORT.EML"), "REPORT.EML");
    EXPECT_EQ(storedFileName("/work/in/mail.eml "), "mail.eml");
    EXPECT_EQ(storedFileName(QStringLiteral("/w/\tmail.eml\x01")), "mail.eml");
    EXPECT_EQ(storedFileExtension("mail.eml"), ".eml");
    EXPECT_EQ(storedFileExtension("archive.tar.gz"), ".gz");
    EXPECT_EQ(storedFileExtension("README"), "");
}

// The date text sits in edits[1]. Each step changes a single field, so only one cause of refusal
// is present at a time: an empty date, then an impossible date (2025/02/30), then a valid date
// with a file that does not exist.
TEST(PrepareStoredMessage, RefusesAMessageWithoutDateOrFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.eml");
    lark::test::writeAll(path, "x");
    lark::shell::ShownMessage m;
    m.mailFile = path;
    m.edits[1] = "";
    auto r = prepareStoredMessage(m);
    ASSERT_FALSE(r.ok());
    // The message carries the base name a.eml, not the temporary folder's path.
    EXPECT_EQ(r.errorText(), QStringLiteral("日付がないため登録できません: a.eml")); // names the file

    m.edits[1] = "2025/02/30 00:00:00";
    r = prepareStoredMessage(m);
    ASSERT_FALSE(r.ok());
    // An impossible date is refused with its own text quoted in the error.
    EXPECT_TRUE(r.errorText().contains("2025/02/30")) << r.errorText().toStdString();

    m.edits[1] = "2025/01/31 00:00:00";
    // This file is never written, so the missing file is the only reason left for refusal.
    m.mailFile = dir.filePath("missing.eml");
    r = prepareStoredMessage(m);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.errorText().contains("missing.eml"));
}

// The editor's LF, CRLF and lone CR endings must all come out as CRLF. The mail file must be
// stored as raw bytes, with NUL and escape bytes intact. The type codes and the file name follow
// from the other fields: ".EML" gives ftype "1" ignoring case, while the name and extension keep
// their case.
TEST(PrepareStoredMessage, BodyLinesJoinedByCrLfAndFileReadWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("REPORT.EML");
    // The explicit length keeps the leading NUL and the bytes after it; a plain C-string
    // construction would stop at the first NUL.
    QByteArray bytes("\x00\xff\xfe binary \r\n and \x1b$B text", 25);
    lark::test::writeAll(path, bytes);
    lark::shell::ShownMessage m;
    m.edits[1] = "2025/01/31 14:05:09";
    // mdatType 2 must come back as the text "2" in dtype.
    m.mdatType = 2;
    m.editorText = "one\ntwo\r\nthree\rfour";
    m.mailFile = path;
    auto r = prepareStoredMessage(m);
    ASSERT_TRUE(r.ok()) << r.errorText().toStdString();
    EXPECT_EQ(r->mailBody, "one\r\ntwo\r\nthree\r\nfour");
    EXPECT_EQ(r->mailDat, bytes);
    EXPECT_EQ(r->dtype, "2");
    EXPECT_EQ(r->ftype, "1");
    EXPECT_EQ(r->fileName, "REPORT.EML");
    EXPECT_EQ(r->fileExt, ".EML");
}
