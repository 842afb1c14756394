#pragma once
// What the search index can narrow a search to: the literal runs of the subject and sender
// patterns and of the body lines, as full-text expressions over character trigrams. A message
// that matches the search contains every literal run of each pattern: the expressions select
// a superset of the matches, never less; for the searches of ExactPlan, exactly the matches.
#include "SearchFilter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lark::store {

// One narrowing step: the rows of table matching any of the expressions.
struct IndexTerm {
    enum Table { Heads, Bodies };
    Table table = Heads;
    QStringList anyOf;
};

// The candidates: the rows that every term selects. Without terms the index cannot narrow the
// search and the archive is read whole, as without an index.
struct CandidatePlan {
    QList<IndexTerm> allOf;
    bool narrows() const { return !allOf.isEmpty(); }
};

// Shortest literal run the index can look for (the length of its n-grams).
inline constexpr int kIndexGram = 3;

// The literal runs of a subject or sender pattern ("*" and "?" are the wildcards) or of a body
// line (blanks separate its words).
QStringList patternRuns(const QString& pattern);
QStringList bodyLineRuns(const QString& line);

// The expression that every text containing all runs matches: the AND of the runs long enough
// for the index, each a phrase of its trigrams (letter case counts, as in the search), limited
// to column when it is not empty. Empty when no run is long enough.
QString trigramExpression(const QStringList& runs, const QString& column = {});

CandidatePlan candidatePlan(const SearchCriteria& criteria);

// A search whose text conditions the index decides exactly: each subject or sender pattern is
// "*" alone (any text) or one literal run between "*" and "*" (a text matches it when it
// contains the run), each body line is one literal run (blanks around it aside), and every run
// is long enough for the index and within what it sees as the archive does (no NUL, no lone
// surrogate half). The phrase of a run's trigrams then matches the texts that contain it, no
// more. The expressions are empty for a condition the search does not have.
struct ExactPlan {
    QString subject;       // "subject : (\"run\")"
    QString sender;        // "sender : (\"run\")"
    QStringList bodyLines; // "\"run\"" each
    bool andJoin = false;
};
std::optional<ExactPlan> exactPlan(const SearchCriteria& criteria);

} // namespace lark::store
