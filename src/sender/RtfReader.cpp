// The RTF reader: a small tokenizer over groups, control words and text, with the code pages
// of the document and its fonts for \'hh bytes.
#include "RichText.h"

#include "intake/TextCodec.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cctype>

namespace lark::sender {

namespace {

// Windows code page of an RTF font character set (\fcharsetN); 0 when the document's applies.
int codePageOfCharset(int charset)
{
    // A return of 0, for any charset not listed, makes currentCodePage fall back to the document's
    // \ansicpg. For example, \fcharset128, which writeRtf emits, maps to 932.
    switch (charset) {
    case 128: return 932;
    case 134: return 936;
    case 129: return 949;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 77: return 10000;
    default: return 0;
    }
}

// Gives the charset name that intake::decodeText is called with. Code pages 1250 to 1258 are named
// by number, and any other unlisted page decodes as windows-1252.
QString charsetNameOfCodePage(int cp)
{
    switch (cp) {
    case 932: return QStringLiteral("Shift_JIS");
    case 936: return QStringLiteral("GBK");
    case 949: return QStringLiteral("CP949");
    case 950: return QStringLiteral("Big5");
    case 874: return QStringLiteral("windows-874");
    case 10000: return QStringLiteral("macintosh");
    case 65001: return QStringLiteral("UTF-8");
    default:
        if (cp >= 1250 && cp <= 1258)
            return QStringLiteral("windows-%1").arg(cp);
        return QStringLiteral("windows-1252");
    }
}

bool isDoubleByteCodePage(int cp)
{
    return cp == 932 || cp == 936 || cp == 949 || cp == 950;
}

// Code page 932 uses narrower lead ranges than the other double-byte pages. Single-byte pages have
// no lead bytes at all.
bool isLeadByte(int cp, unsigned char b)
{
    if (cp == 932)
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return isDoubleByteCodePage(cp) && b >= 0x81 && b <= 0xFE;
}


// Text is inserted into the document, and Skip discards everything. The two table destinations
// parse their entries from text and control words.
enum class Dest { Text, Skip, FontTable, ColourTable };

// A copy is pushed on '{' and restored on '}', so destination and formatting end with their group.
// A font of -1 means \deff. 24 half-points (12 pt) is also the size \plain restores.
struct GroupState {
    Dest dest = Dest::Text;
    int font = -1;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false;
    int colour = 0;
    int uc = 1;
    Qt::Alignment align = Qt::AlignLeft;
    bool doubleByteRun = false; // \dbch: the associated properties (\ab, \ai) apply
};

struct FontEntry {
    QString name;
    int codePage = 0;
};

// Decoding is buffered in two stages. \'hh bytes wait in m_bytes until a non-byte token, so a
// character spread over several escapes is decoded whole. Decoded text then waits in m_text until
// the format changes or a paragraph starts, and is inserted as one run.
class RtfParser {
public:
    RtfParser(const QByteArray& in, QTextDocument& doc) : m_in(in), m_doc(doc), m_cursor(&doc) {}

    Status run();

private:
    // text output
    void emitText(const QString& s);
    void flushText();
    void flushBytes();
    void paragraph();
    QTextCharFormat currentFormat() const;
    int currentCodePage() const;

    void controlWord(const QByteArray& word, bool hasParam, int param);
    void addByte(unsigned char b);
    // Whether the waiting bytes end in a lead byte of a double-byte code page.
    bool leadByteOpen(int cp) const;

    // Held by reference, so the bytes must outlive the parser.
    const QByteArray& m_in;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    QList<GroupState> m_stack;
    GroupState m_st;
    int m_skip = 0;            // fallback characters still to skip after \uN
    // Stays 1252 unless \ansicpg sets it. It is not group-scoped.
    int m_docCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, FontEntry> m_fonts;
    int m_fontEntry = -1;      // font number being defined in the font table
    QString m_fontName;
    int m_fontCharset = 0;
    int m_fontCpg = 0;
    // The colour table's leading ";" yields the invalid colour at index 0, so \cfN indexes the
    // list directly.
    QList<QColor> m_colours;   // index 0 is automatic (invalid colour)
    // -1 marks a component not given before the entry's ';'.
    int m_red = -1, m_green = -1, m_blue = -1;
    QByteArray m_bytes;        // \'hh bytes waiting for their decoding
    QString m_text;            // decoded text waiting for insertion with m_textFormat
    QTextCharFormat m_textFormat;
    // A \par only marks the paragraph end, and the block is inserted when more text or another
    // mark follows. This is why the writer's final \par leaves no empty block at the end.
    bool m_paragraphPending = false;
    // The document already has one block, so the first paragraph formats that block instead of
    // inserting a new one.
    bool m_firstBlock = true;
};

// Content of these destinations is not body text. The group gets Dest::Skip, and everything nested
// is dropped until its closing brace restores the state.
const QSet<QByteArray>& skippedDestinations()
{
    static const QSet<QByteArray> s = {
        "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf", "footer",
        "footerl", "footerr", "footerf", "footnote", "fldinst", "xmlnstbl", "listtable", "listoverridetable",
        "revtbl", "rsidtbl", "generator", "themedata", "colorschememapping", "datastore", "latentstyles",
        "pgdsctbl", "bkmkstart", "bkmkend", "nonshppict", "shp", "shpinst", "userprops", "docvar", "template",
        "annotation", "atnid", "atnauthor", "pn", "pntext", "pntxta", "pntxtb", "listtext", "filetbl",
        "private", "mmathPr", "wgrffmtfilter", "defchp", "defpap", "fchars", "lchars", "title", "subject",
        "author", "operator", "keywords", "comment", "doccomm", "company", "objdata", "result", "blipuid",
        "panose", "falt", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn"};
    return s;
}

// The family is set only when the font table gave the font a non-empty name. \cf0, or an index
// past the table, leaves the foreground unset, which means automatic colour.
QTextCharFormat RtfParser::currentFormat() const
{
    QTextCharFormat f;
    const int font = m_st.font >= 0 ? m_st.font : m_defaultFont;
    if (m_fonts.contains(font) && !m_fonts[font].name.isEmpty())
        f.setFontFamilies({m_fonts[font].name});
    f.setFontPointSize(m_st.halfPoints / 2.0);
    f.setFontWeight(m_st.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(m_st.italic);
    f.setFontUnderline(m_st.underline);
    if (m_st.colour > 0 && m_st.colour < m_colours.size() && m_colours[m_st.colour].isValid())
        f.setForeground(m_colours[m_st.colour]);
    return f;
}

// While a font is being defined, its \cpg wins over its \fcharset, and the document page is the
// last resort. In body text, the current font's stored page applies, else the document page.
int RtfParser::currentCodePage() const
{
    if (m_st.dest == Dest::FontTable) {
        if (m_fontCpg)
            return m_fontCpg;
        if (int cp = codePageOfCharset(m_fontCharset))
            return cp;
        return m_docCodePage;
    }
    const int font = m_st.font >= 0 ? m_st.font : m_defaultFont;
    if (m_fonts.contains(font) && m_fonts[font].codePage)
        return m_fonts[font].codePage;
    return m_docCodePage;
}

// Bytes are decoded with the code page in force at flush time. That is why run() flushes before
// any brace or control word that could change the font.
void RtfParser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QByteArray b = m_bytes;
    m_bytes.clear();
    emitText(intake::decodeText(b, charsetNameOfCodePage(currentCodePage())));
}

// Pairs each lead byte with the byte after it, scanning from the start. For example, in 932, 0x82
// alone is open, but 0x82 0xA0 is closed because k jumps to 2.
bool RtfParser::leadByteOpen(int cp) const
{
    if (m_bytes.isEmpty() || !isDoubleByteCodePage(cp))
        return false;
    qsizetype k = 0;
    bool open = false;
    while (k < m_bytes.size()) {
        if (isLeadByte(cp, static_cast<unsigned char>(m_bytes[k]))) {
            open = k + 1 >= m_bytes.size();
            k += 2;
        } else {
            open = false;
            ++k;
        }
    }
    return open;
}

void RtfParser::addByte(unsigned char b)
{
    m_bytes += char(b);
}

// In the font table, text up to ';' is the font name, stored under the number from the last \f.
// \cpg is preferred over \fcharset.
void RtfParser::emitText(const QString& s)
{
    if (s.isEmpty())
        return;
    if (m_st.dest == Dest::FontTable) {
        for (QChar c : s) {
            if (c == u';') {
                if (m_fontEntry >= 0) {
                    FontEntry e;
                    e.name = m_fontName.trimmed();
                    e.codePage = m_fontCpg ? m_fontCpg : codePageOfCharset(m_fontCharset);
                    m_fonts[m_fontEntry] = e;
                }
                m_fontName.clear();
            } else {
                m_fontName += c;
            }
        }
        return;
    }
    if (m_st.dest == Dest::ColourTable) {
        for (QChar c : s) {
            if (c != u';')
                continue;
            // ";" with no components is an automatic entry. Missing components become 0, so
            // "\red255;" gives (255, 0, 0).
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_colours << QColor();
            else
                m_colours << QColor(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue));
            m_red = m_green = m_blue = -1;
        }
        return;
    }
    if (m_st.dest != Dest::Text)
        return;
    // A pending paragraph is realised only now, once real text follows it.
    if (m_paragraphPending) {
        flushText();
        paragraph();
    }
    const QTextCharFormat f = currentFormat();
    // A change of format closes the current run, so each insertText call carries one format.
    if (!m_text.isEmpty() && f != m_textFormat)
        flushText();
    m_textFormat = f;
    m_text += s;
}

// The first run also sets the first block's alignment from the state at flush time, which already
// reflects that paragraph's \q words.
void RtfParser::flushText()
{
    if (m_text.isEmpty())
        return;
    if (m_firstBlock) {
        QTextBlockFormat bf;
        bf.setAlignment(m_st.align);
        m_cursor.setBlockFormat(bf);
        m_firstBlock = false;
    }
    m_cursor.insertText(m_text, m_textFormat);
    m_text.clear();
}

// The alignment comes from the state when the block is created. When emitText triggers it, that is
// after the next paragraph's \pard and \q words, so each block gets its own alignment.
void RtfParser::paragraph()
{
    // A paragraph mark ends a paragraph; the next one starts with the next text (or mark).
    if (m_firstBlock) {
        m_firstBlock = false;
        m_paragraphPending = false;
        QTextBlockFormat bf;
        bf.setAlignment(m_st.align);
        m_cursor.setBlockFormat(bf);
        return;
    }
    QTextBlockFormat bf;
    bf.setAlignment(m_st.align);
    m_cursor.insertBlock(bf, currentFormat());
    m_paragraphPending = false;
}

// A toggle without a parameter means on, and "\b0" means off. The table words are checked first
// and only inside their tables, because \f defines a font entry there but selects a font in text.
void RtfParser::controlWord(const QByteArray& w, bool hasParam, int param)
{
    const int p = hasParam ? param : 1;
    auto text = [&](QChar c) { emitText(QString(c)); };

    if (m_st.dest == Dest::Text || m_st.dest == Dest::FontTable || m_st.dest == Dest::ColourTable) {
        if (m_st.dest == Dest::ColourTable) {
            if (w == "red") { m_red = param; return; }
            if (w == "green") { m_green = param; return; }
            if (w == "blue") { m_blue = param; return; }
        }
        if (m_st.dest == Dest::FontTable) {
            if (w == "f") { m_fontEntry = param; m_fontName.clear(); m_fontCharset = 0; m_fontCpg = 0; return; }
            if (w == "fcharset") { m_fontCharset = param; return; }
            if (w == "cpg") { m_fontCpg = param; return; }
        }
    }
    // \sect and \page are treated as paragraph ends. A \par directly after another \par creates an
    // empty block.
    if (w == "par" || w == "sect" || w == "page") {
        if (m_st.dest != Dest::Text)
            return;
        flushText();
        if (m_paragraphPending || m_firstBlock)
            paragraph();
        m_paragraphPending = true;
        return;
    }
    if (w == "line") { text(QChar(0x2028)); return; }
    if (w == "tab") { text(u'\t'); return; }
    if (w == "emdash") { text(QChar(0x2014)); return; }
    if (w == "endash") { text(QChar(0x2013)); return; }
    if (w == "emspace") { text(QChar(0x2003)); return; }
    if (w == "enspace") { text(QChar(0x2002)); return; }
    if (w == "bullet") { text(QChar(0x2022)); return; }
    if (w == "lquote") { text(QChar(0x2018)); return; }
    if (w == "rquote") { text(QChar(0x2019)); return; }
    if (w == "ldblquote") { text(QChar(0x201C)); return; }
    if (w == "rdblquote") { text(QChar(0x201D)); return; }
    if (w == "ansicpg") { m_docCodePage = param; return; }
    if (w == "deff") { m_defaultFont = param; return; }
    if (w == "uc") { m_st.uc = qMax(0, param); return; }
    if (w == "fonttbl") { m_st.dest = Dest::FontTable; return; }
    // Clearing here lets a later colour table replace an earlier one.
    if (w == "colortbl") { m_st.dest = Dest::ColourTable; m_colours.clear(); return; }
    if (skippedDestinations().contains(w)) { m_st.dest = Dest::Skip; return; }
    // Formatting changes end the text run before them.
    if (w == "plain") {
        m_st.font = m_defaultFont; m_st.halfPoints = 24; m_st.bold = m_st.italic = m_st.underline = false;
        m_st.colour = 0;
        m_st.doubleByteRun = false;
        return;
    }
    // Only alignment is paragraph state here, so \pard resets just that.
    if (w == "pard") { m_st.align = Qt::AlignLeft; return; }
    if (w == "ql") { m_st.align = Qt::AlignLeft; return; }
    if (w == "qc") { m_st.align = Qt::AlignHCenter; return; }
    if (w == "qr") { m_st.align = Qt::AlignRight; return; }
    if (w == "qj") { m_st.align = Qt::AlignJustify; return; }
    if (w == "f") { m_st.font = param; return; }
    // \fs21 gives 10.5 pt. Zero or negative values are ignored.
    if (w == "fs") { if (param > 0) m_st.halfPoints = qBound(2, param, 3276); return; } // 1 to 1638 points
    if (w == "b") { m_st.bold = p != 0; return; }
    if (w == "dbch") { m_st.doubleByteRun = true; return; }
    if (w == "loch" || w == "hich" || w == "rtlch" || w == "ltrch") { m_st.doubleByteRun = false; return; }
    // Associated character properties, as writers give them to East Asian text.
    if (w == "ab") { if (m_st.doubleByteRun) m_st.bold = p != 0; return; }
    if (w == "ai") { if (m_st.doubleByteRun) m_st.italic = p != 0; return; }
    if (w == "i") { m_st.italic = p != 0; return; }
    if (w == "ul") { m_st.underline = p != 0; return; }
    if (w == "ulnone") { m_st.underline = false; return; }
    // Without a parameter, param is 0, which means automatic colour.
    if (w == "cf") { m_st.colour = param; return; }
}

// Leading bytes before the first '{' are ignored. The closing brace that empties the stack ends
// parsing, and anything after it is ignored. The result is an error unless a \rtf word was seen.
Status RtfParser::run()
{
    const QByteArray& in = m_in;
    const qsizetype n = in.size();
    qsizetype i = 0;
    while (i < n && in[i] != '{')
        ++i;
    m_doc.clear();
    m_cursor = QTextCursor(&m_doc);
    bool sawRtf = false;

    auto consumeSkip = [&]() {
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        return false;
    };

    while (i < n) {
        const char c = in[i];
        // Bytes are flushed before the group's state is saved, so they decode with the outer font.
        if (c == '{') {
            flushBytes();
            m_stack.push_back(m_st);
            m_skip = 0;
            ++i;
            continue;
        }
        if (c == '}') {
            flushBytes();
            if (m_stack.isEmpty())
                break;
            m_st = m_stack.takeLast();
            m_skip = 0;
            ++i;
            if (m_stack.isEmpty())
                break; // end of the document group
            continue;
        }
        // Raw line breaks in RTF are formatting, such as the writer's "\par\r\n", not text.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            const unsigned char b = static_cast<unsigned char>(c);
            ++i;
            if (consumeSkip())
                continue;
            if (m_st.dest == Dest::Skip)
                continue;
            const int cp = currentCodePage();
            // A byte above ASCII, or the trail byte of a waiting lead byte, joins the bytes.
            if (b >= 0x80 || leadByteOpen(cp)) {
                addByte(b);
                continue;
            }
            flushBytes();
            if (c == '\t')
                emitText(QStringLiteral("\t"));
            else
                emitText(QString(QChar(uchar(c))));
            continue;
        }
        // Backslash: control symbol or control word.
        ++i;
        if (i >= n)
            break;
        const char s = in[i];
        // i always advances past two hex digits. An invalid pair is dropped. For example, \'82\'a0
        // puts both bytes in m_bytes so they decode as one character.
        if (s == '\'') {
            // \'hh: one byte of the current code page.
            bool ok = false;
            const int v = in.mid(i + 1, 2).toInt(&ok, 16);
            i += 3;
            if (consumeSkip() || m_st.dest == Dest::Skip || !ok)
                continue;
            addByte(static_cast<unsigned char>(v));
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(s))) {
            ++i;
            // "\*" marks an optional destination. The whole group is skipped whether or not the
            // word after it is known.
            if (s == '*') {
                m_st.dest = Dest::Skip;
                continue;
            }
            if (consumeSkip())
                continue;
            if ((s == '\\' || s == '{' || s == '}') && leadByteOpen(currentCodePage())) {
                addByte(static_cast<unsigned char>(s)); // an escaped trail byte (0x5C, 0x7B, 0x7D)
                continue;
            }
            flushBytes();
            switch (s) {
            case '\\': emitText(QStringLiteral("\\")); break;
            case '{': emitText(QStringLiteral("{")); break;
            case '}': emitText(QStringLiteral("}")); break;
            case '~': emitText(QString(QChar(0x00A0))); break;
            case '_': emitText(QString(QChar(0x2011))); break;
            case '\r':
            // A backslash before a line break is the same as \par.
            case '\n': controlWord("par", false, 0); break;
            default: break; // \- optional hyphen, \: index entries
            }
            continue;
        }
        // Words are capped at 32 letters. Digits beyond the cap still advance the scan, but the
        // value stops growing once it reaches 100000000, so it always fits in an int.
        qsizetype j = i;
        while (j < n && std::isalpha(static_cast<unsigned char>(in[j])) && j - i < 32)
            ++j;
        const QByteArray word = in.mid(i, j - i);
        bool hasParam = false;
        qint64 param = 0;
        bool negative = false;
        if (j < n && in[j] == '-' && j + 1 < n && std::isdigit(static_cast<unsigned char>(in[j + 1]))) {
            negative = true;
            ++j;
        }
        while (j < n && std::isdigit(static_cast<unsigned char>(in[j]))) {
            hasParam = true;
            if (param < 100000000)
                param = param * 10 + (in[j] - '0');
            ++j;
        }
        if (negative)
            param = -param;
        // A single space after a control word is its delimiter, not text.
        if (j < n && in[j] == ' ')
            ++j;
        i = j;
        if (word == "rtf") {
            sawRtf = true;
            continue;
        }
        if (word == "bin") {
            // Binary data: skipped whole, never read as text.
            i += qBound<qint64>(0, param, n - i);
            continue;
        }
        if (word == "u") {
            if (m_skip > 0) { // a \u inside the fallback of another counts as one character
                --m_skip;
                continue;
            }
            flushBytes();
            int v = int(param);
            if (v < 0)
                v += 65536;
            if (m_st.dest != Dest::Skip)
                emitText(QString(QChar(char16_t(v))));
            m_skip = m_st.uc;
            continue;
        }
        if (consumeSkip())
            continue;
        // Pending bytes are decoded before the word can change the font or code page.
        flushBytes();
        if (m_st.dest == Dest::Skip)
            continue;
        controlWord(word, hasParam, int(param));
    }
    // A \par still pending at the end adds no block.
    flushBytes();
    flushText();
    if (!sawRtf)
        return makeError(QStringLiteral("not an RTF file"));
    return {};
}

} // namespace

// The undo setting in force before the load is restored whether parsing succeeds or fails.
Status readRtf(const QByteArray& bytes, QTextDocument& doc)
{
    if (!isRtf(bytes))
        return makeError(QStringLiteral("not an RTF file"));
    // A loaded file is not an edit the user could undo step by step.
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    RtfParser parser(bytes, doc);
    const Status st = parser.run();
    doc.setUndoRedoEnabled(undo);
    return st;
}

} // namespace lark::sender
