#include "IndexQuery.h"

#include <QSet>

namespace lark::store {

namespace {
// Characters of a run looked up: more narrow no further in practice, and a long pasted line
// stays a short expression.
constexpr int kMaxRunPoints = 32;

bool isBodyBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x3000);
}

// Splits text at the characters for which isBreak holds; a NUL or a lone surrogate half also
// ends a run (the index never sees either in a form the archive compares).
template <typename Pred>
QStringList runsOf(const QString& text, Pred isBreak)
{
    QStringList runs;
    QString run;
    auto flush = [&] {
        if (!run.isEmpty())
            runs << run;
        run.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            run += c;
            run += text.at(++i);
            continue;
        }
        if (isBreak(c) || c.isSurrogate() || c.unicode() == 0) {
            flush();
            continue;
        }
        run += c;
    }
    flush();
    return runs;
}

QString quoted(const QString& gram)
{
    QString out = gram;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}
} // namespace

QStringList patternRuns(const QString& pattern)
{
    return runsOf(pattern, [](QChar c) { return c == QLatin1Char('*') || c == QLatin1Char('?'); });
}

QStringList bodyLineRuns(const QString& line)
{
    return runsOf(line, [](QChar c) { return isBodyBlank(c); });
}

QString trigramExpression(const QStringList& runs, const QString& column)
{
    QStringList phrases;
    QSet<QString> seen;
    for (const QString& run : runs) {
        QList<uint> points = run.toUcs4();
        if (points.size() < kIndexGram)
            continue;
        // A long pasted run is looked up by its beginning: what contains the run contains that.
        if (points.size() > kMaxRunPoints)
            points.resize(kMaxRunPoints);
        const QString phrase = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size());
        if (seen.contains(phrase))
            continue;
        seen.insert(phrase);
        phrases << quoted(phrase);
    }
    if (phrases.isEmpty())
        return {};
    const QString all = phrases.join(QStringLiteral(" AND "));
    return column.isEmpty() ? all : column + QStringLiteral(" : (") + all + QLatin1Char(')');
}

CandidatePlan candidatePlan(const SearchCriteria& c)
{
    CandidatePlan plan;
    auto headTerm = [&plan](const QString& pattern, const QString& column) {
        if (pattern.isEmpty())
            return;
        const QString e = trigramExpression(patternRuns(pattern), column);
        if (!e.isEmpty())
            plan.allOf << IndexTerm{IndexTerm::Heads, {e}};
    };
    headTerm(c.subject, QStringLiteral("subject"));
    headTerm(c.sender, QStringLiteral("sender"));
    if (bodyHasText(c.bodyLines)) {
        QStringList lines;
        bool everyLine = true;
        for (const QString& line : c.bodyLines) {
            const QString e = trigramExpression(bodyLineRuns(line));
            if (e.isEmpty())
                everyLine = false;
            else
                lines << e;
        }
        if (c.andJoin) {
            // Each line a message must match narrows on its own.
            for (const QString& e : lines)
                plan.allOf << IndexTerm{IndexTerm::Bodies, {e}};
        } else if (everyLine && !lines.isEmpty()) {
            // A line without a long enough run can match any message: the union is everything.
            plan.allOf << IndexTerm{IndexTerm::Bodies, lines};
        }
    }
    return plan;
}

namespace {
// Runs longer than the part of them looked up are left to the archive.
constexpr int kMaxExactRunPoints = kMaxRunPoints;

// The phrase of run when the index decides "contains run" exactly.
std::optional<QString> exactPhrase(const QString& run)
{
    const QList<uint> points = run.toUcs4();
    if (points.size() < kIndexGram || points.size() > kMaxExactRunPoints)
        return std::nullopt;
    for (qsizetype i = 0; i < run.size(); ++i) {
        const QChar c = run.at(i);
        if (c.unicode() == 0)
            return std::nullopt;
        if (c.isHighSurrogate() && i + 1 < run.size() && run.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return std::nullopt;
    }
    return quoted(run);
}

// "*" alone: an empty expression (no condition); "*run*": its phrase in column.
std::optional<QString> exactPattern(const QString& pattern, const QString& column)
{
    QString p = pattern;
    while (p.contains(QStringLiteral("**")))
        p.replace(QStringLiteral("**"), QStringLiteral("*"));
    if (p == QStringLiteral("*"))
        return QString();
    if (p.size() < 2 || !p.startsWith(QLatin1Char('*')) || !p.endsWith(QLatin1Char('*')))
        return std::nullopt;
    const QString run = p.mid(1, p.size() - 2);
    if (run.contains(QLatin1Char('*')) || run.contains(QLatin1Char('?')))
        return std::nullopt;
    const std::optional<QString> phrase = exactPhrase(run);
    if (!phrase)
        return std::nullopt;
    return column + QStringLiteral(" : (") + *phrase + QLatin1Char(')');
}
} // namespace

std::optional<ExactPlan> exactPlan(const SearchCriteria& c)
{
    ExactPlan plan;
    plan.andJoin = c.andJoin;
    if (!c.subject.isEmpty()) {
        const std::optional<QString> e = exactPattern(c.subject, QStringLiteral("subject"));
        if (!e)
            return std::nullopt;
        plan.subject = *e;
    }
    if (!c.sender.isEmpty()) {
        const std::optional<QString> e = exactPattern(c.sender, QStringLiteral("sender"));
        if (!e)
            return std::nullopt;
        plan.sender = *e;
    }
    if (bodyHasText(c.bodyLines)) {
        for (const QString& line : c.bodyLines) {
            // One word with blanks around it at most: the line's condition is "contains the word".
            if (bodyLineRuns(line).size() != 1)
                return std::nullopt;
            const std::optional<QString> phrase =
                exactPhrase(QString(line).remove(QLatin1Char(' ')).remove(QChar(0x3000)));
            if (!phrase)
                return std::nullopt;
            plan.bodyLines << *phrase;
        }
    }
    return plan;
}

} // namespace lark::store
