/*
 * Turns the search dialog's criteria into two forms. filterExpressionText renders a readable
 * expression with the wildcards translated but nothing escaped. sqlCondition builds a WHERE clause
 * with placeholders whose values escape the user's own "%", "_" and "\" with "\". Subject and
 * sender pass through likePatternBound, collapsePercentRuns and likeTerm; each body line becomes
 * one MAILBODY LIKE term, and all of them are joined by AND or OR. Dates bound for the database
 * pass through wallClock, so a range covers whole days.
 */
#include "SearchFilter.h"

#include "MessageRecord.h"

#include <QRegularExpression>

namespace lark::store {

namespace {
const QChar kIdeographicSpace(0x3000);
const QLatin1Char kEscape('\\');

bool isBodyBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == kIdeographicSpace;
}

bool needsEscape(QChar c)
{
    return c == QLatin1Char('%') || c == QLatin1Char('_') || c == kEscape;
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

// A pattern is bound as text of this many characters, not as the column's own type: a pattern
// longer than the column (or one whose escaping doubles it) is a valid pattern all the same.
constexpr int kBoundPatternChars = 8191; // 24,573 bytes in UNICODE_FSS, below the 32,765 limit

// "%%" matches what "%" matches: runs of unescaped "%" are one.
QString collapsePercentRuns(const QString& bound)
{
    QString out;
    out.reserve(bound.size());
    for (qsizetype i = 0; i < bound.size(); ++i) {
        const QChar c = bound.at(i);
        // An escape and the character after it are copied as a pair, so an escaped "%" is never
        // merged with a following one: "a%%b" gives "a%b", while "\%%" stays as it is.
        if (c == kEscape && i + 1 < bound.size()) {
            out += c;
            out += bound.at(++i);
            continue;
        }
        // A "%" is dropped only when out already ends in a "%" that is not itself escaped.
        if (c == QLatin1Char('%') && out.endsWith(QLatin1Char('%'))
            && !(out.size() >= 2 && out.at(out.size() - 2) == kEscape))
            continue;
        out += c;
    }
    return out;
}

// "<column> LIKE ?" over a text column whose empty value may be stored as NULL: the dialog's "*"
// matches an empty name as it matches any other. A pattern too long to bind needs more than
// 4,000 characters of the value and so matches nothing in a column of at most 256.
void likeTerm(const QString& column, const QString& pattern, QString& where, QVariantList& values)
{
    const QString bound = collapsePercentRuns(likePatternBound(pattern));
    // Example: a pattern that binds to 9000 characters gives the term "1 = 0" and binds no value,
    // so placeholders and values stay in step.
    const QString term = bound.size() > kBoundPatternChars
                             ? QStringLiteral("1 = 0")
                             : QStringLiteral("COALESCE(%1, '') LIKE CAST(? AS VARCHAR(%2)) ESCAPE '\\'")
                                   .arg(column)
                                   .arg(kBoundPatternChars);
    where += (where.isEmpty() ? QString() : QStringLiteral(" AND ")) + term;
    if (bound.size() <= kBoundPatternChars)
        values << bound;
}
} // namespace

std::optional<QDate> parseParameterDate(const QString& text)
{
    // Takes a year of one to four digits and a month and day of one or two, with blanks allowed
    // around. A day 30 in month 2 matches the pattern but fails QDate::isValid, so the result is
    // nullopt.
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,4})/(\d{1,2})/(\d{1,2})\s*$)"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

bool bodyHasText(const QStringList& lines)
{
    for (const QString& line : lines) {
        for (QChar c : line) {
            // Stops at the first character above U+0020; an empty list, or lines of only spaces
            // and control characters, give false.
            if (c.unicode() > 0x20)
                return true;
        }
    }
    return false;
}

QString likePatternText(const QString& pattern)
{
    QString out = pattern;
    out.replace(QLatin1Char('*'), QLatin1Char('%'));
    out.replace(QLatin1Char('?'), QLatin1Char('_'));
    return out;
}

QString bodyTermText(const QString& line)
{
    QString out = line;
    out.replace(QLatin1Char(' '), QLatin1Char('%'));
    out.replace(kIdeographicSpace, QLatin1Char('%'));
    // This is the display form only: a "%" or "_" typed in the line stays unescaped, unlike in
    // bodyTermBound.
    return QLatin1Char('%') + out + QLatin1Char('%');
}

QString likePatternBound(const QString& pattern)
{
    QString out;
    out.reserve(pattern.size() + 8);
    for (QChar c : pattern) {
        // Example: "50%*" becomes "50\%%", with the typed percent escaped and the star turned into
        // a wildcard.
        if (c == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            out += QLatin1Char('_');
        else if (needsEscape(c))
            out += kEscape, out += c;
        else
            out += c;
    }
    return out;
}

QString bodyTermBound(const QString& line)
{
    QString out(QLatin1Char('%'));
    for (QChar c : line) {
        // Each blank becomes its own "%" and runs are not collapsed here: "a  b" gives "%a%%b%".
        if (isBodyBlank(c))
            out += QLatin1Char('%');
        else if (needsEscape(c))
            out += kEscape, out += c;
        else
            out += c;
    }
    out += QLatin1Char('%');
    return out;
}

QString filterExpressionText(const SearchCriteria& c)
{
    // The upper bound is the last day itself compared with <=, while sqlCondition binds the next
    // day and compares with <.
    QString e = QStringLiteral("MESSAGE_DATE >= '") + dateText(c.from) + QStringLiteral("' AND MESSAGE_DATE <= '")
                + dateText(c.to) + QLatin1Char('\'');
    if (!c.subject.isEmpty())
        e += QStringLiteral(" AND MESSAGE_SUBJECT LIKE '") + likePatternText(c.subject) + QLatin1Char('\'');
    if (!c.sender.isEmpty())
        e += QStringLiteral(" AND SENDER_NAME LIKE '") + likePatternText(c.sender) + QLatin1Char('\'');
    if (bodyHasText(c.bodyLines)) {
        // Each line sits in its own parentheses; the first line also opens the group that the code
        // after the loop closes. Two lines "a" and "b" with andJoin give ((MAILBODY LIKE '%a%')
        // and (MAILBODY LIKE '%b%')).
        const QString join = c.andJoin ? QStringLiteral(" and ") : QStringLiteral(" or ");
        QString body;
        for (int i = 0; i < c.bodyLines.size(); ++i) {
            body += (i == 0 ? QStringLiteral("(") : join) + QStringLiteral("(MAILBODY LIKE '")
                    + bodyTermText(c.bodyLines.at(i)) + QStringLiteral("')");
        }
        e += QStringLiteral(" AND ") + body + QLatin1Char(')');
    }
    return e;
}

SqlCondition sqlCondition(const SearchCriteria& c)
{
    SqlCondition out;
    QStringList terms;
    // An invalid from or to adds no term, which leaves that end of the range open.
    if (c.from.isValid()) {
        terms << QStringLiteral("MESSAGE_DATE >= ?");
        out.values << wallClock(c.from, QTime(0, 0));
    }
    if (c.to.isValid()) {
        terms << QStringLiteral("MESSAGE_DATE < ?");
        // The end is exclusive at midnight of the next day, so any time on the last day is
        // included: a to of day D binds D+1 at 00:00.
        out.values << wallClock(c.to.addDays(1), QTime(0, 0));
    }
    out.where = terms.join(QStringLiteral(" AND "));
    // andTerm adds " AND " only when a term comes before it, so the clause never starts with it;
    // likeTerm joins its own terms the same way.
    auto andTerm = [&out](const QString& term) {
        out.where += (out.where.isEmpty() ? QString() : QStringLiteral(" AND ")) + term;
    };
    if (!c.subject.isEmpty())
        likeTerm(QStringLiteral("MESSAGE_SUBJECT"), c.subject, out.where, out.values);
    if (!c.sender.isEmpty())
        likeTerm(QStringLiteral("SENDER_NAME"), c.sender, out.where, out.values);
    if (bodyHasText(c.bodyLines)) {
        const QString join = c.andJoin ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        QString body;
        for (int i = 0; i < c.bodyLines.size(); ++i) {
            // Every body line adds one placeholder and one value, in the same order. This includes
            // an empty line, because the check above only needs some line to have text.
            body += (i == 0 ? QString() : join) + QStringLiteral("(MAILBODY LIKE ? ESCAPE '\\')");
            out.values << bodyTermBound(c.bodyLines.at(i));
        }
        andTerm(QLatin1Char('(') + body + QLatin1Char(')'));
    }
    return out;
}

} // namespace lark::store
