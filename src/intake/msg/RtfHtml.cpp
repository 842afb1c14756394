#include "RtfHtml.h"

#include "MsgStrings.h"

#include <QList>

namespace lark::intake::msg {

namespace {

struct GroupState {
    bool skip = false;    // a destination whose text is not HTML
    bool htmlTag = false; // inside \*\htmltag
    bool htmlRtf = false; // \htmlrtf switched on: RTF-only text
    int unicodeSkip = 1;  // \ucN
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose content is never part of the HTML.
bool isSkippedDestination(const QByteArray& word)
{
    static const char* const names[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "object",
                                        "header", "footer", "listtable", "listoverridetable", "themedata",
                                        "datastore", "latentstyles", "rsidtbl", "generator", "xmlnstbl",
                                        "mmathPr", "filetbl", "revtbl", "pgdsctbl"};
    for (const char* n : names)
        if (word == n)
            return true;
    return false;
}

class Deencapsulator {
public:
    Deencapsulator(const QByteArray& rtf, int codePage) : m_rtf(rtf), m_codePage(codePage) {}

    std::optional<QString> run()
    {
        // \fromhtml1 sits in the header, before the first text.
        const qsizetype probe = qMin<qsizetype>(m_rtf.size(), 4096);
        // Returns nullopt when \fromhtml is absent from the first 4096 bytes, so plain RTF bodies
        // yield no HTML.
        if (!m_rtf.left(probe).contains("\\fromhtml"))
            return std::nullopt;
        m_stack.append(GroupState{});
        qsizetype i = 0;
        const qsizetype n = m_rtf.size();
        bool destinationMark = false; // "\*" seen at the start of the group
        while (i < n) {
            const char c = m_rtf[i];
            if (c == '{') {
                flushBytes();
                // The child starts with its parent's flags, so a skipped or \htmlrtf group stays
                // that way inside nested groups.
                m_stack.append(m_stack.last());
                ++i;
                destinationMark = false;
                m_groupStart = true;
                continue;
            }
            if (c == '}') {
                flushBytes();
                if (m_stack.size() > 1)
                    m_stack.removeLast();
                ++i;
                m_groupStart = false;
                continue;
            }
            // Raw line breaks are RTF formatting, not text; only an escaped line break becomes
            // CRLF.
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '\\') {
                flushBytes();
                m_groupStart = false;
                // Unescaped bytes are taken one at a time as Latin-1 characters.
                emitText(QString(QChar::fromLatin1(c)));
                ++i;
                continue;
            }
            // control symbol or word
            if (i + 1 >= n)
                break;
            const char d = m_rtf[i + 1];
            if (d == '\'') {
                const int hi = i + 2 < n ? hexValue(m_rtf[i + 2]) : -1;
                const int lo = i + 3 < n ? hexValue(m_rtf[i + 3]) : -1;
                // i moves past all four characters even when a hex digit is invalid, and that
                // escape is then ignored.
                i += 4;
                m_groupStart = false;
                if (hi < 0 || lo < 0)
                    continue;
                if (m_pendingSkip > 0) {
                    --m_pendingSkip;
                    continue;
                }
                if (emitting())
                    m_bytes.append(char(hi * 16 + lo));
                continue;
            }
            if (!isLetter(d)) {
                flushBytes();
                i += 2;
                if (d == '*') {
                    destinationMark = true;
                    continue;
                }
                m_groupStart = false;
                switch (d) {
                case '\\': case '{': case '}': emitText(QString(QChar::fromLatin1(d))); break;
                case '~': emitText(QString(QChar(0x00A0))); break;
                case '_': emitText(QStringLiteral("-")); break;
                case '\r': case '\n': emitText(QStringLiteral("\r\n")); break;
                default: break;
                }
                continue;
            }
            qsizetype j = i + 1;
            // At most 32 letters form the word, and only the first 10 digits of a parameter count;
            // later digits are consumed but ignored. A '-' is a sign only when a digit follows it.
            while (j < n && isLetter(m_rtf[j]) && j - i <= 32)
                ++j;
            const QByteArray word = m_rtf.mid(i + 1, j - i - 1);
            bool hasParam = false;
            long long param = 0;
            bool negative = false;
            if (j < n && m_rtf[j] == '-' && j + 1 < n && isDigit(m_rtf[j + 1])) {
                negative = true;
                ++j;
            }
            int digits = 0;
            while (j < n && isDigit(m_rtf[j])) {
                if (digits < 10)
                    param = param * 10 + (m_rtf[j] - '0');
                ++digits;
                ++j;
                hasParam = true;
            }
            if (negative)
                param = -param;
            // One space after a control word is its delimiter, not text.
            if (j < n && m_rtf[j] == ' ')
                ++j;
            i = j;
            // atStart tells controlWord whether this is the group's first token, which the skip
            // list needs: in {\fonttbl ...} the table is skipped, but in {\b\fonttbl ...} it is
            // not.
            const bool atStart = m_groupStart;
            m_groupStart = false;
            controlWord(word, hasParam, param, atStart, destinationMark);
            destinationMark = false;
        }
        flushBytes();
        return m_html;
    }

private:
    bool emitting() const
    {
        const GroupState& g = m_stack.last();
        if (g.skip)
            return false;
        return g.htmlTag || !g.htmlRtf;
    }

    void emitText(const QString& text)
    {
        if (m_pendingSkip > 0) {
            // \uN fallback characters
            const qsizetype drop = qMin<qsizetype>(m_pendingSkip, text.size());
            m_pendingSkip -= int(drop);
            if (drop == text.size())
                return;
            if (emitting())
                m_html += text.mid(drop);
            return;
        }
        if (emitting())
            m_html += text;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // Appends without checking emitting(), because bytes were only buffered while emitting;
        // flushing before every state change keeps them within their group.
        m_html += decodeString8(m_bytes, m_codePage);
        m_bytes.clear();
    }

    void controlWord(const QByteArray& word, bool hasParam, long long param, bool atGroupStart, bool destination)
    {
        GroupState& g = m_stack.last();
        // \*\htmltag turns emission back on even under \htmlrtf and clears skip. Every other \*
        // destination, and a listed name at group start, is skipped for the whole group.
        if (word == "htmltag" && destination) {
            flushBytes();
            g.htmlTag = true;
            g.skip = false;
            return;
        }
        if (destination || (atGroupStart && isSkippedDestination(word))) {
            flushBytes();
            g.skip = true;
            return;
        }
        if (word == "ansicpg" && hasParam) {
            // Flushing first decodes the bytes already buffered with the previous code page.
            flushBytes();
            m_codePage = int(param);
            return;
        }
        if (word == "htmlrtf") {
            flushBytes();
            // \htmlrtf and \htmlrtf1 switch RTF-only text on, and \htmlrtf0 switches it off.
            g.htmlRtf = !hasParam || param != 0;
            return;
        }
        if (word == "uc" && hasParam) {
            g.unicodeSkip = int(qBound(0LL, param, 16LL));
            return;
        }
        if (word == "u" && hasParam) {
            flushBytes();
            long long v = param < 0 ? param + 65536 : param;
            const QString ch = QString(QChar(char16_t(v & 0xFFFF)));
            emitText(ch);
            m_pendingSkip = g.unicodeSkip;
            return;
        }
        flushBytes();
        if (word == "par" || word == "line")
            emitText(QStringLiteral("\r\n"));
        else if (word == "tab")
            emitText(QStringLiteral("\t"));
        else if (word == "emdash")
            emitText(QString(QChar(0x2014)));
        else if (word == "endash")
            emitText(QString(QChar(0x2013)));
        else if (word == "lquote")
            emitText(QString(QChar(0x2018)));
        else if (word == "rquote")
            emitText(QString(QChar(0x2019)));
        else if (word == "ldblquote")
            emitText(QString(QChar(0x201C)));
        else if (word == "rdblquote")
            emitText(QString(QChar(0x201D)));
        else if (word == "bullet")
            emitText(QString(QChar(0x2022)));
    }

    const QByteArray& m_rtf;
    int m_codePage;
    QList<GroupState> m_stack;
    QByteArray m_bytes;
    QString m_html;
    int m_pendingSkip = 0;
    bool m_groupStart = false;
};

} // namespace

std::optional<QString> htmlFromRtf(const QByteArray& rtf, int defaultCodePage)
{
    return Deencapsulator(rtf, defaultCodePage).run();
}

} // namespace lark::intake::msg
