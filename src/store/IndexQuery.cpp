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
        const QString key = phrase.toCaseFolded();
        if (seen.contains(key))
            continue;
        seen.insert(key);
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

} // namespace lark::store
