// Our RTF writer and reader: a template with Japanese text, bold, italic, underline, colour,
// size, tabs and braces survives a save and load; RTF as other programs write it (a
// LibreOffice file, \'hh bytes in code page 932, \ucN fallbacks, skipped destinations) loads
// with its text intact; a file that is not RTF loads as UTF-8 text.
#include "sender/RichText.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::sender;

namespace {

// One fragment's text with the formatting the round trip compares; colour stays invalid when the
// fragment sets no foreground brush, so "automatic" and an explicit colour are told apart.
struct TextRun {
    QString text;
    bool bold, italic, underline;
    QColor colour; // invalid: automatic
    double points;
    QString family;
};

// Lists every fragment of every block in document order and appends a "<par>" run after each
// block. The first block of the template gives "[$ToName] 様" and then "<par>". Two documents can
// then be compared run by run, and a lost or extra paragraph changes the list length.
QList<TextRun> runsOf(const QTextDocument& doc)
{
    QList<TextRun> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Reading foreground() when the property is absent would give the default brush
            // colour. The property check is what keeps a run with no colour set invalid.
            const QColor c = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor();
            // Only the first family is kept, so fallback families never take part in the
            // comparison.
            const QStringList fams = f.fontFamilies().toStringList();
            out.push_back({it.fragment().text(), f.fontWeight() >= QFont::Bold, f.fontItalic(), f.fontUnderline(), c,
                           f.fontPointSize(), fams.isEmpty() ? QString() : fams.first()});
        }
        // The marker has zero points and no family; the round-trip test skips those two fields for
        // it.
        out.push_back({QStringLiteral("<par>"), false, false, false, QColor(), 0, QString()});
    }
    return out;
}

// Builds a template with several hard cases: non-ASCII text, a character outside the Basic
// Multilingual Plane (one surrogate pair), bold, a coloured run with its own size and family,
// italic with underline, an empty paragraph and an empty last paragraph. The caller owns the
// returned document.
QTextDocument* makeTemplate()
{
    auto* doc = new QTextDocument;
    doc->setDefaultFont(QFont(QStringLiteral("Meiryo UI"), 9));
    QTextCursor c(doc);
    QTextCharFormat plain;
    plain.setFontPointSize(9);
    // The plain runs set size and family on the fragment itself rather than relying on the default
    // font, so fontPointSize() and fontFamilies() are non-empty on every run the test compares.
    plain.setFontFamilies({QStringLiteral("Meiryo UI")});
    c.insertText(QStringLiteral("[$ToName] 様"), plain);
    c.insertBlock();
    c.insertText(QStringLiteral("いつもお世話に"), plain);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("なって"), bold);
    QTextCharFormat red = plain;
    red.setForeground(QColor(200, 0, 0));
    red.setFontPointSize(14);
    red.setFontFamilies({QStringLiteral("Noto Sans CJK JP")});
    c.insertText(QStringLiteral("おります。𠮟～"), red);
    QTextCharFormat mixed = plain;
    mixed.setFontItalic(true);
    mixed.setFontUnderline(true);
    // The tab, the braces and the backslash are all characters that RTF writes as control words or
    // escapes, so this run tests the writer's escaping.
    c.insertText(QStringLiteral("\t{braces} back\\slash"), mixed);
    c.insertBlock();
    c.insertBlock(); // an empty paragraph before the last
    c.insertText(QStringLiteral("[$FrmName]"), plain);
    c.insertBlock(); // and an empty last paragraph
    return doc;
}

} // namespace

TEST(RichText, SavedAndLoadedTemplateKeepsTextAndFormatting)
{
    std::unique_ptr<QTextDocument> doc(makeTemplate());
    const QByteArray rtf = writeRtf(*doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg"));
    EXPECT_FALSE(rtf.contains("おります")) << "non-ASCII is written as \\uN";
    // Every byte must be below 0x80, so the writer may put out only 7-bit ASCII, with all other
    // text sent as escapes.
    for (char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);

    QTextDocument back;
    // readRtf fills the given document and reports success through a status object rather than a
    // bool.
    ASSERT_TRUE(readRtf(rtf, back).ok());
    EXPECT_EQ(back.toPlainText(), doc->toPlainText());
    const QList<TextRun> a = runsOf(*doc), b = runsOf(back);
    // Equal sizes mean equal numbers of fragments and paragraphs. A writer that splits or merges
    // runs fails here, before the field checks run.
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].text.toStdString());
        EXPECT_EQ(a[i].text, b[i].text);
        EXPECT_EQ(a[i].bold, b[i].bold);
        EXPECT_EQ(a[i].italic, b[i].italic);
        EXPECT_EQ(a[i].underline, b[i].underline);
        // Validity is compared on its own, so an automatic colour cannot come back as an explicit
        // black, or the other way round.
        EXPECT_EQ(a[i].colour.isValid(), b[i].colour.isValid());
        if (a[i].colour.isValid()) {
            EXPECT_EQ(a[i].colour.rgb(), b[i].colour.rgb());
        }
        // Skipped for the synthetic "<par>" runs, whose zero size and empty family come from
        // runsOf and not from the document.
        if (a[i].text != QLatin1String("<par>")) {
            EXPECT_EQ(a[i].points, b[i].points);
            EXPECT_EQ(a[i].family, b[i].family);
        }
    }
    // Loading must replace the contents without leaving undo history that the user could step back
    // through.
    EXPECT_FALSE(back.isUndoAvailable()) << "loading is not an edit to undo";
    // A second round gives the same file.
    EXPECT_EQ(writeRtf(back), rtf);
}

TEST(RichText, LibreOfficeFileLoadsWithItsJapaneseText)
{
    // Made once with: soffice --headless --convert-to rtf template.fodt (LibreOffice 7.4).
    const QByteArray rtf = test::readAll(test::sourceDir() + QStringLiteral("/tests/sender/data/libreoffice_template.rtf"));
    // Stops here if the data file is missing, so an empty input does not show up as a parse
    // failure.
    ASSERT_FALSE(rtf.isEmpty());
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf, doc).ok());
    // Four paragraphs joined by "\n", with no trailing newline after the last one.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("[$ToName] 様\n"
                                                "いつもお世話になっております。重要なお知らせです。\n"
                                                "赤い文字と半角ｶﾅ、記号～①。\n"
                                                "[$FrmName]"));
    bool boldSeen = false, redSeen = false;
    for (const TextRun& r : runsOf(doc)) {
        // The text must match exactly, so the bold span has to come out as a fragment of its own.
        if (r.text == QStringLiteral("重要"))
            boldSeen = r.bold;
        if (r.text.startsWith(QStringLiteral("赤い文字")))
            redSeen = r.colour.isValid() && r.colour.red() == 192;
    }
    EXPECT_TRUE(boldSeen);
    EXPECT_TRUE(redSeen);
}

TEST(RichText, WhatOtherEditorsWrite)
{
    struct Case {
        const char* label;
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {"code page 932 bytes", "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}"
                                "\\f0 \\'82\\'a0\\'82\\'a2\\par}",
         QStringLiteral("あい")},
        {"932 trail byte written as a literal character", "{\\rtf1\\ansi\\ansicpg932 \\'83\\'5c\\'95\\\\x}",
         QStringLiteral("ソ表x")},
        {"font charset 128 in a 1252 document", "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f1\\fcharset128 X;}}"
                                                "\\f1 \\'93\\'fa\\'96\\'7b}",
         QStringLiteral("日本")},
        {"\\uc2 with two-byte fallbacks", "{\\rtf1\\ansi\\uc2 \\u26085\\'93\\'fa\\u26412\\'96\\'7bX}",
         QStringLiteral("日本X")},
        {"\\uc0 and a negative \\u", "{\\rtf1\\uc0\\u-3\\u65 B}", QStringLiteral("\uFFFDAB")},
        {"surrogate pair", "{\\rtf1\\u-10174?\\u-8289?}", QStringLiteral("𠮟")},
        {"skipped destinations", "{\\rtf1{\\*\\generator Writer;}{\\info{\\title T}}A{\\pict\\pngblip 89504e47}"
                                 "{\\object{\\*\\objdata 0102}}B{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt C}}}",
         QStringLiteral("ABC")},
        {"binary data skipped", "{\\rtf1 A{\\pict\\bin4 }}}}}B}", QStringLiteral("AB")},
        {"symbols and special words", "{\\rtf1 a\\tab b\\line c\\~d\\{e\\}\\\\\\emdash\\par x}",
         QStringLiteral("a\tb\nc d{e}\\\u2014\nx")},
        {"escaped line break is a paragraph", "{\\rtf1 a\\\nb}", QStringLiteral("a\nb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTextDocument doc;
        ASSERT_TRUE(readRtf(c.rtf, doc).ok());
        EXPECT_EQ(doc.toPlainText(), c.text);
    }
}

TEST(RichText, DamagedFilesLoadWhatTheyHold)
{
    // Each input is cut short, unbalanced, has an out-of-range number or contains a NUL byte,
    // which the explicit-length constructor keeps inside the array.
    const QByteArray cases[] = {"{\\rtf1 a{{{{b", "{\\rtf1 a\\'", "{\\rtf1 a\\'4", "{\\rtf1 a\\u", "{\\rtf1\\bin-5 a}",
                                "{\\rtf1\\bin99999999 a}", "{\\rtf1 a}}}}b", "{\\rtf1\\uc99999\\u65 bcd}",
                                "{\\rtf1\\ansicpg932 \\'82", QByteArray("{\\rtf1 a\0b}", 13)};
    for (const QByteArray& c : cases) {
        SCOPED_TRACE(c.toStdString());
        QTextDocument doc;
        (void)readRtf(c, doc);
        // No case holds more than three text characters, so a longer result means bytes that are
        // not text were loaded as text.
        EXPECT_LE(doc.toPlainText().size(), 3);
    }
    QTextDocument huge;
    // The \fs value is far beyond any usable size, and the loaded point size must stay bounded
    // instead of overflowing.
    ASSERT_TRUE(readRtf("{\\rtf1\\fs999999999 a}", huge).ok());
    EXPECT_LE(huge.begin().begin().fragment().charFormat().fontPointSize(), 1638);
    // Deep nesting costs no recursion.
    QTextDocument deep;
    // 200000 open braces, then "x", then 200000 close braces. Each close must restore the group
    // state correctly, so only "x" remains.
    EXPECT_TRUE(readRtf("{\\rtf1 " + QByteArray(200000, '{') + "x" + QByteArray(200000, '}') + "}", deep).ok());
    EXPECT_EQ(deep.toPlainText(), QStringLiteral("x"));
}

TEST(RichText, FilesThatAreNotRtfLoadAsUtf8Text)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("t.txt"));
    // A UTF-8 byte order mark and a CRLF line end; the expected text has no mark and a plain "\n".
    test::writeAll(plain, "\xEF\xBB\xBF[$ToName] 様\r\n本文です");
    Result<QString> text = templateTextOfFile(plain);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, QStringLiteral("[$ToName] 様\n本文です"));
    QTextDocument doc;
    // The input starts with a brace but not with \rtf, so it is refused as RTF.
    EXPECT_FALSE(readRtf("{\\notrtf}", doc).ok());
    EXPECT_FALSE(templateTextOfFile(dir.filePath(QStringLiteral("missing.rtf"))).ok());

    // Saved as RTF, read back as RTF.
    const QString rtfFile = dir.filePath(QStringLiteral("t.rtf"));
    // The same document is reused after the failed read above; setPlainText replaces whatever that
    // read left in it.
    doc.setPlainText(QStringLiteral("一行目\n二行目"));
    ASSERT_TRUE(saveTemplateFile(rtfFile, doc).ok());
    // Checks that the saved bytes are RTF, not plain text, before reading them back as a template.
    EXPECT_TRUE(isRtf(test::readAll(rtfFile)));
    EXPECT_EQ(*templateTextOfFile(rtfFile), QStringLiteral("一行目\n二行目"));
}
