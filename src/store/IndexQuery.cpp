#include "IndexQuery.h"

#include <QSet>

namespace lark::store {

namespace {
// More trigrams than this per run narrow no further in practice; a long pasted line stays a
// short expression.
constexpr int kMaxGramsPerRun = 24;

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
    QStringList grams;
    QSet<QString> seen;
    for (const QString& run : runs) {
        const QList<uint> points = run.toUcs4();
        const qsizetype windows = points.size() - kIndexGram + 1;
        if (windows <= 0)
            continue;
        // Evenly spread over the run when it has more windows than are taken.
        const qsizetype taken = std::min<qsizetype>(windows, kMaxGramsPerRun);
        for (qsizetype k = 0; k < taken; ++k) {
            const qsizetype at = taken == windows ? k : k * (windows - 1) / (taken - 1);
            const QString gram = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + at), kIndexGram);
            const QString key = gram.toCaseFolded();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            grams << quoted(gram);
        }
    }
    if (grams.isEmpty())
        return {};
    const QString all = grams.join(QStringLiteral(" AND "));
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
