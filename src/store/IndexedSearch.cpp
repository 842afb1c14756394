#include "IndexedSearch.h"

#include "IndexQuery.h"
#include "SearchIndex.h"

#include <QStringList>

#include <algorithm>

namespace lark::store {

namespace {

QString literal(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}
} // namespace

CandidateRows candidateRows(const QSet<QString>& ids)
{
    // No candidate: a lookup that finds (almost) nothing through the key's index; a constant
    // false term would be tried on every row. Whatever it finds is checked by the condition.
    if (ids.isEmpty())
        return {QStringLiteral("MESSAGE_ID = ''"), {}};
    // Sorted: the same candidates make the same statement.
    QStringList sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    QStringList lists;
    for (qsizetype i = 0; i < sorted.size(); i += kIdsPerList) {
        QStringList part;
        for (qsizetype j = i; j < std::min(sorted.size(), i + kIdsPerList); ++j)
            part << literal(sorted.at(j));
        lists << QStringLiteral("MESSAGE_ID IN (") + part.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (lists.size() == 1)
        return {lists.first(), {}};
    for (QString& l : lists)
        l.prepend(QStringLiteral("select * from MAIL_VIEW where "));
    return {{}, QStringLiteral("(") + lists.join(QStringLiteral(" union all ")) + QStringLiteral(") CANDIDATES")};
}

int candidateLimit(const CandidatePlan& plan, qint64 archiveSize)
{
    bool body = false;
    for (const IndexTerm& t : plan.allOf)
        body = body || t.table == IndexTerm::Bodies;
    // Fetching a candidate by its id costs about 30 times what checking a subject costs in a
    // scan, and about 8 times what checking a body costs.
    const qint64 share = archiveSize / (body ? 8 : 30);
    return int(std::clamp<qint64>(share, kIdsPerList, kMaxIndexCandidates));
}

bool searchesUseIndex()
{
    return qEnvironmentVariable("LARKSPUR_SEARCH_INDEX") != QLatin1String("0");
}

SqlCondition indexedCondition(const SearchCriteria& criteria, SearchIndex* index)
{
    SqlCondition c = sqlCondition(criteria);
    if (!index || !searchesUseIndex())
        return c;
    const CandidatePlan plan = candidatePlan(criteria);
    if (!plan.narrows())
        return c;
    // The candidates up to the most ever fetched by id; the archive's size, which sets the share
    // for this search, is counted only when there are more than one list holds.
    const Result<QSet<QString>> ids = index->candidateIds(plan, kMaxIndexCandidates);
    if (!ids)
        return c; // too many candidates, or the index failed: the archive is read whole
    if (ids->size() > kIdsPerList) {
        const Result<qint64> size = index->size();
        if (!size || ids->size() > candidateLimit(plan, *size))
            return c;
    }
    // Where the index decides the text conditions exactly, its candidates are the matches: the
    // archive then checks the dates alone and reads no body to compare.
    if (exactPlan(criteria)) {
        SearchCriteria dates;
        dates.from = criteria.from;
        dates.to = criteria.to;
        c = sqlCondition(dates);
    }
    const CandidateRows rows = candidateRows(*ids);
    if (!rows.term.isEmpty())
        c.where += (c.where.isEmpty() ? QString() : QStringLiteral(" AND ")) + rows.term;
    c.source = rows.source;
    return c;
}

} // namespace lark::store
