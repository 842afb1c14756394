// The RTF writer and the template files (RTF, or UTF-8 text when a file is not RTF).
#include "RichText.h"

#include "platform/AtomicFile.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace lark::sender {

// Skips a UTF-8 byte-order mark, then any spaces, tabs, CRs and LFs, and compares the next five
// bytes with "{\rtf". For example, BOM + " \r\n{\rtf1" gives i = 3, then i = 6 after the blanks,
// so the test passes. Input shorter than the marker never matches.
bool isRtf(const QByteArray& bytes)
{
    int i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == '\t'))
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

namespace {

// Works per UTF-16 code unit. Braces and backslash are escaped so the text cannot open or close
// groups. CR, LF and U+2028 become \line, a break inside the paragraph, because paragraphs come
// only from blocks.
void appendEscaped(QByteArray& out, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort c = text[i].unicode();
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '{': out += "\\{"; break;
        case '}': out += "\\}"; break;
        case '\t': out += "\\tab "; break;
        case 0x2028: out += "\\line "; break;
        case 0x00A0: out += "\\~"; break;
        case '\r':
        case '\n': out += "\\line "; break;
        default:
            if (c >= 0x20 && c < 0x80) {
                out += char(c);
            } else if (c < 0x20) {
                // other control characters carry nothing a word processor shows
            } else {
                out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
            }
        }
    }
}

// 18 half-points is 9 pt, the same fallback writeRtf uses. A colour above 0 is 1-based because the
// colour table opens with an empty automatic entry.
struct RunFormat {
    int font = 0;
    int halfPoints = 18;
    bool bold = false, italic = false, underline = false;
    int colour = 0; // 0: automatic
};

} // namespace

// The lambdas collect fonts and colours in first-use order while the body is written. The header
// tables are built from them afterwards, so a run's \fN and \cfN are positions in those lists.
QByteArray writeRtf(const QTextDocument& doc)
{
    QStringList fonts;
    QList<QColor> colours;
    const QFont defaultFont = doc.defaultFont();
    const QString defaultFamily = defaultFont.family();
    // Fonts sized in pixels report a point size of -1, so 9 pt is used instead.
    const double defaultPoints = defaultFont.pointSizeF() > 0 ? defaultFont.pointSizeF() : 9.0;

    // Families are matched by exact string. A format without a family, or with an empty first
    // family, shares the document font's entry.
    auto fontIndex = [&](const QTextCharFormat& f) {
        QString family = defaultFamily;
        const QStringList fams = f.fontFamilies().toStringList();
        if (!fams.isEmpty() && !fams.first().isEmpty())
            family = fams.first();
        qsizetype i = fonts.indexOf(family);
        if (i < 0) {
            fonts << family;
            i = fonts.size() - 1;
        }
        return int(i);
    };
    // A run with no foreground brush, or with NoBrush, uses colour 0. Other colours are matched by
    // rgb(). For example, red then blue then red gives 1, 2, 1.
    auto colourIndex = [&](const QTextCharFormat& f) {
        if (!f.hasProperty(QTextFormat::ForegroundBrush) || f.foreground().style() == Qt::NoBrush)
            return 0;
        const QColor c = f.foreground().color();
        for (qsizetype i = 0; i < colours.size(); ++i)
            if (colours[i].rgb() == c.rgb())
                return int(i + 1);
        colours << c;
        return int(colours.size());
    };
    auto runFormat = [&](const QTextCharFormat& f) {
        RunFormat r;
        r.font = fontIndex(f);
        const double pt = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0 ? f.fontPointSize()
                                                                                              : defaultPoints;
        // 10.5 pt gives \fs21.
        r.halfPoints = qRound(pt * 2);
        // Only weights of Bold or more count, so DemiBold is written as normal.
        r.bold = f.fontWeight() >= QFont::Bold;
        r.italic = f.fontItalic();
        r.underline = f.fontUnderline();
        r.colour = colourIndex(f);
        return r;
    };

    // The body first: the tables are known afterwards.
    QByteArray body;
    // Each paragraph starts with \pard\plain, and each run is wrapped in braces. Together these
    // keep formatting from leaking into the next run or paragraph.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        body += "\\pard\\plain";
        switch (block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter: body += "\\qc"; break;
        case Qt::AlignRight: body += "\\qr"; break;
        case Qt::AlignJustify: body += "\\qj"; break;
        default: break;
        }
        bool anyRun = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const RunFormat r = runFormat(frag.charFormat());
            body += "{\\f" + QByteArray::number(r.font) + "\\fs" + QByteArray::number(r.halfPoints);
            if (r.bold)
                body += "\\b";
            if (r.italic)
                body += "\\i";
            if (r.underline)
                body += "\\ul";
            if (r.colour)
                body += "\\cf" + QByteArray::number(r.colour);
            body += ' ';
            appendEscaped(body, frag.text());
            body += '}';
            anyRun = true;
        }
        // An empty paragraph still gets its font and size, so it keeps the height of its block's
        // character format.
        if (!anyRun) {
            const RunFormat r = runFormat(block.charFormat());
            body += "\\f" + QByteArray::number(r.font) + "\\fs" + QByteArray::number(r.halfPoints);
        }
        body += "\\par\r\n";
    }

    if (fonts.isEmpty())
        fonts << defaultFamily;
    // \deff0: the first font the text uses.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1\r\n{\\fonttbl";
    for (qsizetype i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset128 ";
        appendEscaped(out, fonts[i]);
        out += ";}";
    }
    // The leading ";" is the automatic entry 0, which is why colourIndex counts from 1.
    out += "}\r\n{\\colortbl ;";
    for (const QColor& c : colours)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    out += "}\r\n\\viewkind4\r\n";
    out += body;
    out += "}\r\n";
    return out;
}

// RTF input is handed to readRtf. Anything else is decoded as UTF-8 after dropping a BOM.
Status loadTemplateFile(const QString& path, QTextDocument& doc)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return makeError(f.errorString());
    const QByteArray bytes = f.readAll();
    if (isRtf(bytes))
        return readRtf(bytes, doc);
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    QString text = QString::fromUtf8(b);
    // CRLF must be replaced before lone CR. In the other order, each CRLF would turn into two
    // newlines and add an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    doc.setPlainText(text);
    return {};
}

// The file is always written as RTF, even when it was loaded as plain text.
Status saveTemplateFile(const QString& path, const QTextDocument& doc)
{
    return platform::writeFileAtomically(path, writeRtf(doc));
}

// Loads into a throwaway document, so formatting is dropped and only the text reaches the merge.
// Load errors are passed through.
Result<QString> templateTextOfFile(const QString& path)
{
    QTextDocument doc;
    if (Status s = loadTemplateFile(path, doc); !s)
        return s.error();
    return doc.toPlainText();
}

} // namespace lark::sender
