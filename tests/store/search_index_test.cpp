// The search index: what it looks for, that searches find the same rows with it as without it,
// and that it stays in step with the archive through stores, deletes, a crash and a damaged file.
#include "ArchiveFixture.h"

#include "store/ArchiveSchema.h"
#include "store/BulkIndexer.h"
#include "store/BulkPipeline.h"
#include "store/IndexQuery.h"
#include "store/IndexedSearch.h"
#include "store/SearchIndex.h"
#include "store/StoreOperation.h"
#include "store/StoredMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <set>

using namespace lark;
using namespace lark::store;

namespace {

// patternRuns splits a wildcard pattern at * and ? into literal runs. bodyLineRuns splits at
// blanks (including U+3000), and also at NUL and lone surrogates. trigramExpression drops runs
// under three characters, repeated runs and runs that occur within another, keeps letter case,
// doubles inner quotes and cuts a run to its first 32 characters. So 502 characters become 32 'x'.
// With a column given, the terms are wrapped as "column : (...)".
TEST(IndexQuery, RunsAndTrigramExpressions)
{
    EXPECT_EQ(patternRuns(QStringLiteral("*見積?書*")), (QStringList{"見積", "書"}));
    EXPECT_EQ(bodyLineRuns(QStringLiteral(" 回答\u3000期限 x ")), (QStringList{"回答", "期限", "x"}));
    const QString broken = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") + QChar(0xD800) + QStringLiteral("ef");
    EXPECT_EQ(bodyLineRuns(broken), (QStringList{"ab", "cd", "ef"}));

    struct Row {
        QStringList runs;
        QString column, expected;
    } rows[] = {
        {{"ab", "c"}, {}, {}}, // nothing long enough
        {{"Abcd", "ab"}, {}, "\"Abcd\""},
        {{"abc", "xyz", "abc", "ABC"}, {}, "\"abc\" AND \"xyz\" AND \"ABC\""}, // letter case counts
        {{"テスト"}, "subject", "subject : (\"テスト\")"},
        {{"a\"bc"}, {}, "\"a\"\"bc\""},
        {{QString::fromUtf16(u"\U0001D49C\U0001D49D\U0001D49E")}, {}, QString::fromUtf16(u"\"\U0001D49C\U0001D49D\U0001D49E\"")},
        // a long pasted run is looked up by its beginning
        {{QString(500, QLatin1Char('x')) + QStringLiteral("yz")}, {}, QLatin1Char('"') + QString(32, QLatin1Char('x')) + QLatin1Char('"')},
    };
    for (const Row& r : rows)
        EXPECT_EQ(trigramExpression(r.runs, r.column), r.expected) << r.runs.join('|').toStdString();
}

// Shown as table:alternatives for each required term. Subject and sender terms carry table 0 and
// body terms table 1. With OR-joined body lines, all lines form one term with an alternative per
// line, so one short or blank line drops the whole body term, because it could match any body.
// With AND, such a line is only skipped: {"deadline","ab","reply"} gives two single terms.
TEST(IndexQuery, CandidatePlans)
{
    auto plan = [](QString subject, QString sender, QStringList body, bool andJoin) {
        QStringList out;
        for (const IndexTerm& t : candidatePlan(test::textCriteria(subject, sender, body, andJoin)).allOf)
            out << QString::number(t.table) + QLatin1Char(':') + QString::number(t.anyOf.size());
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(plan("*PATCH*", "", {}, false), "0:1");
    EXPECT_EQ(plan("*見積*", "*営業?", {}, false), ""); // runs of two characters
    EXPECT_EQ(plan("", "O'Brien", {"deadline", "テスト"}, false), "0:1 1:2");
    EXPECT_EQ(plan("", "", {"deadline", "ab"}, false), ""); // "ab" may be in any body
    EXPECT_EQ(plan("", "", {"deadline", "ab", "reply"}, true), "1:1 1:1");
    EXPECT_EQ(plan("", "", {"deadline", "", "   "}, false), ""); // a blank line matches every body
    EXPECT_EQ(plan("", "", {"deadline", "", "   "}, true), "1:1");
}

// Stores seven mails dated 2025/01/01 to 2025/01/07 at 10:00, in call order. They cover Japanese
// text, letter case, quotes, % and _, ß, Greek letters and characters outside the basic plane.
class SearchIndexTest : public test::ArchiveTest {
protected:
    void SetUp() override
    {
        test::ArchiveTest::SetUp();
        int n = 0;
        auto mail = [&n](const QString& id, const QString& subject, const QString& sender, const QString& body) {
            test::MailSpec m;
            m.id = id;
            // ++n numbers the mails from 1, so each one gets its own January day and file name.
            m.date = QStringLiteral("2025/01/%1 10:00:00").arg(++n, 2, 10, QLatin1Char('0'));
            m.subject = subject;
            m.senderName = sender;
            m.body = body;
            m.fileName = QStringLiteral("m%1.eml").arg(n);
            return m;
        };
        store(mail("m1", "御見積の件", "営業部", "納期について\r\n回答期限は明日。テスト送信です"));
        store(mail("m2", "Re: 見積書 PATCH v2", "O'Brien", "Delivery date and reply deadline"));
        store(mail("m3", "[PATCH] fix", "Sales_Team", "patch applied; the deadline moved"));
        store(mail("m4", "report", "REPORT Bot", "weekly report\r\nテストケース"));
        store(mail("m5", "Straße", "Ünïcode Ωmega", QString::fromUtf16(u"ΩMEGA straße STRASSE \U0001D49C\U0001D49D\U0001D49E 😀😀😀")));
        store(mail("<o'neil@x>", "quote\"d", "Sales Team", "a \"quoted\" word and 100% sure_thing"));
        store(mail("m7", "1000 items", "SalesXTeam", "1000 items, sureXthing"));
    }

    // Null when the connection has no search index; the tests assert it is present before relying
    // on it.
    SearchIndex* index() { return dm->FD_Message().searchIndex(); }

    // from() supplies the table or candidate source, and the bound values are added in the order
    // the condition lists them.
    std::set<QString> idsOf(const SqlCondition& c)
    {
        QSqlQuery q(dm->FD_Message().database());
        QString sql = QStringLiteral("select MESSAGE_ID from ") + c.from();
        if (!c.where.isEmpty())
            sql += QStringLiteral(" where ") + c.where;
        EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        for (const QVariant& v : c.values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        std::set<QString> ids;
        while (q.next())
            ids.insert(q.value(0).toString());
        return ids;
    }

    // Searches one body line over a wide date range through indexedCondition, so the index takes
    // part when it can.
    std::set<QString> search(const QString& bodyLine)
    {
        SearchCriteria c;
        c.from = QDate(2000, 1, 1);
        c.to = QDate(2030, 1, 1);
        c.bodyLines = {bodyLine};
        return idsOf(indexedCondition(c, index()));
    }

    // On failure it records the failure and returns an empty set.
    std::set<QString> indexKeys()
    {
        const Result<QSet<QString>> keys = index()->keys();
        EXPECT_TRUE(keys.ok());
        return keys ? std::set<QString>(keys->cbegin(), keys->cend()) : std::set<QString>{};
    }

    void putBackAnOlderCopy(bool bulkFirst);

    // Builds the key text for an id at 10:00 on the given January day, matching the fixture's
    // dates.
    QString key(const QString& id, int day)
    {
        return keyText({id, wallClock(QDate(2025, 1, day), QTime(10, 0))});
    }
};

// A batch added to the indexer is kept only if confirm(true) follows it; confirm(false) drops it.
// finish must leave only "kept" and "late", and no pending mark.
TEST(BulkIndexer, KeepsABatchOnlyOnceTheArchiveCommittedIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.fdb.search"));
    auto batch = [](const QString& id, int day) {
        IndexedText t;
        t.key = MessageKey{id, wallClock(QDate(2025, 2, day), QTime(9, 0))};
        t.subject = QStringLiteral("subject ") + id;
        t.body = QStringLiteral("body of ") + id;
        return QList<IndexedText>{t};
    };
    // Opens a separate connection on the same file, to see only what the indexer has made final.
    auto keysSeenByAnotherConnection = [&] {
        SearchIndex other(file);
        EXPECT_TRUE(other.open().ok());
        const Result<QSet<QString>> keys = other.keys();
        return keys ? *keys : QSet<QString>();
    };

    BulkIndexer indexer(file);
    indexer.start(true);
    indexer.waitAnnounced();
    indexer.add(batch(QStringLiteral("kept"), 1));
    indexer.confirm(true);
    indexer.add(batch(QStringLiteral("refused"), 2)); // its commit failed
    indexer.confirm(false);
    indexer.add(batch(QStringLiteral("late"), 3));
    // Written, perhaps, but not before the archive's word.
    EXPECT_FALSE(keysSeenByAnotherConnection().contains(keyText(batch(QStringLiteral("late"), 3).first().key)));
    indexer.confirm(true);
    ASSERT_TRUE(indexer.finish().ok());

    SearchIndex index(file);
    ASSERT_TRUE(index.open().ok());
    const QSet<QString> keys = index.keys().value();
    EXPECT_EQ(keys, (QSet<QString>{keyText(batch(QStringLiteral("kept"), 1).first().key),
                                   keyText(batch(QStringLiteral("late"), 3).first().key)}));
    EXPECT_FALSE(index.needsCompare().value()); // in step: the run's mark is gone
}

// Each case is run through both the plain condition and the index-narrowed one. Both must return
// the expected ids, and narrowed must be true exactly when the narrowed condition differs from the
// plain one or has a source.
TEST_F(SearchIndexTest, SearchesFindTheSameRowsWithAndWithoutTheIndex)
{
    ASSERT_NE(index(), nullptr);
    // A run longer than the part of it the index looks up: its candidates are not its matches.
    test::MailSpec longRun;
    longRun.id = QStringLiteral("m8");
    longRun.date = QStringLiteral("2025/01/08 10:00:00");
    longRun.body = QStringLiteral("qrstuvwxyz0123456789qrstuvwxyz0123456789-end");
    longRun.fileName = QStringLiteral("m8.eml");
    store(longRun);
    struct Case {
        QString subject, sender;
        QStringList body;
        bool andJoin;
        bool narrowed; // the index takes part
        std::set<QString> expected;
    };
    const QList<Case> cases = {
        {{}, {}, {"deadline"}, false, true, {"m2", "m3"}},
        {{}, {}, {"DEADLINE"}, false, true, {}}, // letter case counts
        {{}, {}, {"テスト"}, false, true, {"m1", "m4"}},
        {{}, {}, {"テストケース"}, false, true, {"m4"}},
        {{}, {}, {"reply deadline"}, false, true, {"m2"}},
        {{}, {}, {"deadline Delivery"}, false, true, {}}, // words in order
        {{}, {}, {"deadline", "テスト"}, false, true, {"m1", "m2", "m3", "m4"}},
        {{}, {}, {"deadline", "patch"}, true, true, {"m3"}},
        {{}, {}, {"deadline", "ab"}, false, false, {"m2", "m3"}},
        {{}, {}, {"straße"}, false, true, {"m5"}},
        {{}, {}, {"STRASSE"}, false, true, {"m5"}},
        {{}, {}, {"ΩMEGA"}, false, true, {"m5"}},
        {{}, {}, {QString::fromUtf16(u"\U0001D49C\U0001D49D\U0001D49E 😀😀")}, false, true, {"m5"}},
        {{}, {}, {"\"quoted\""}, false, true, {"<o'neil@x>"}},
        {{}, {}, {"100% sure_thing"}, false, true, {"<o'neil@x>"}}, // % and _ are text
        {"*PATCH*", {}, {}, false, true, {"m2", "m3"}},
        {"*patch*", {}, {}, false, true, {}},
        {"Re: ??書*", {}, {}, false, true, {"m2"}},
        {"*見積*", {}, {}, false, false, {"m1", "m2"}},
        {"quote\"d", {}, {}, false, true, {"<o'neil@x>"}},
        {{}, "O'Brien", {}, false, true, {"m2"}},
        {{}, "Sales_Team", {}, false, true, {"m3"}},
        {{}, "*Team", {"deadline"}, true, true, {"m3"}},
        {"*zzzz*", {}, {}, false, true, {}},
        {{}, {}, {"qrstuvwxyz0123456789qrstuvwxyz0123456789-end"}, false, true, {"m8"}},
        {{}, {}, {"qrstuvwxyz0123456789qrstuvwxyz0123456789-END"}, false, true, {}},
    };
    for (const Case& c : cases) {
        SearchCriteria criteria;
        criteria.from = QDate(2025, 1, 1);
        criteria.to = QDate(2025, 1, 31);
        criteria.subject = c.subject;
        criteria.sender = c.sender;
        criteria.bodyLines = c.body;
        criteria.andJoin = c.andJoin;
        SCOPED_TRACE((c.subject + "|" + c.sender + "|" + c.body.join("/")).toStdString());
        const SqlCondition plain = sqlCondition(criteria);
        const SqlCondition narrowed = indexedCondition(criteria, index());
        // The index takes part if the condition text changed or a candidate source was added.
        EXPECT_EQ(narrowed.where != plain.where || !narrowed.source.isEmpty(), c.narrowed);
        EXPECT_EQ(idsOf(plain), c.expected);
        EXPECT_EQ(idsOf(narrowed), c.expected);
    }
}

// A candidate must contain each run as one contiguous piece; trigrams scattered over separate
// words are not enough. "line moved" still finds m3 across the blank inside "deadline moved".
TEST_F(SearchIndexTest, CandidatesHoldEachRunWhole)
{
    test::MailSpec m;
    m.id = QStringLiteral("m8");
    m.date = QStringLiteral("2025/01/08 10:00:00");
    m.body = QStringLiteral("Instruct action"); // every trigram of "instruction", apart
    m.fileName = QStringLiteral("m8.eml");
    store(m);
    auto candidates = [this](const QString& line) {
        SearchCriteria c;
        c.bodyLines = {line};
        // 100 is the candidate limit passed to the index.
        const Result<QSet<QString>> ids = index()->candidateIds(candidatePlan(c), 100);
        EXPECT_TRUE(ids.ok());
        return ids ? std::set<QString>(ids->cbegin(), ids->cend()) : std::set<QString>{};
    };
    EXPECT_EQ(candidates(QStringLiteral("instruction")), std::set<QString>{});
    EXPECT_EQ(candidates(QStringLiteral("Instruct")), std::set<QString>{"m8"});
    EXPECT_EQ(candidates(QStringLiteral("INSTRUCT")), std::set<QString>{}); // letter case counts
    EXPECT_EQ(candidates(QStringLiteral("line moved")), std::set<QString>{"m3"});
}

// More ids than kIdsPerList are split into several short lists that are then joined by union, with
// three present ids among 3*kIdsPerList absent ones, all quoted. An added where clause still
// applies on top: 'Sales%' keeps "Sales Team" and "SalesXTeam" and drops O'Brien.
TEST_F(SearchIndexTest, ManyCandidatesGoThroughAUnionOfShortLists)
{
    QSet<QString> ids = {QStringLiteral("m2"), QStringLiteral("<o'neil@x>"), QStringLiteral("m7")};
    for (int i = 0; i < 3 * kIdsPerList; ++i)
        ids.insert(QStringLiteral("<absent-%1'@x>").arg(i));
    const CandidateRows rows = candidateRows(ids);
    ASSERT_FALSE(rows.source.isEmpty());
    SqlCondition c;
    c.source = rows.source;
    EXPECT_EQ(idsOf(c), (std::set<QString>{"m2", "<o'neil@x>", "m7"}));
    c.where = QStringLiteral("SENDER_NAME LIKE 'Sales%'");
    EXPECT_EQ(idsOf(c), (std::set<QString>{"<o'neil@x>", "m7"}));

    // The term for an empty id set must select no rows.
    EXPECT_EQ(idsOf({candidateRows({}).term, {}, {}}), std::set<QString>{});
}

TEST_F(SearchIndexTest, StoreReplaceAndDeleteKeepTheIndexInStep)
{
    ASSERT_NE(index(), nullptr);
    // All seven fixture mails are in the index, and no compare is pending.
    EXPECT_EQ(indexKeys().size(), 7u);
    EXPECT_TRUE(indexKeys().count(key("m3", 3)));
    EXPECT_FALSE(index()->needsCompare().value());

    // Stored again under its key with another body: the old words no longer find it.
    test::MailSpec again;
    again.id = QStringLiteral("m3");
    again.date = QStringLiteral("2025/01/03 10:00:00");
    again.body = QStringLiteral("rewritten completely");
    again.fileName = QStringLiteral("again.eml");
    // Set only around this store; the searches below run with it unset.
    qputenv("LARKSPUR_SEARCH_INDEX", "0"); // searches read the archive; the index is kept all the same
    store(again);
    qunsetenv("LARKSPUR_SEARCH_INDEX");
    EXPECT_EQ(search(QStringLiteral("rewritten")), std::set<QString>{"m3"});
    EXPECT_EQ(search(QStringLiteral("applied")), std::set<QString>{});
    // Still seven keys: the replacement is stored under m3's existing key.
    EXPECT_EQ(indexKeys().size(), 7u);

    // The key is the id together with its wall-clock date.
    ASSERT_TRUE(deleteStoredMessage(dm->FD_Message(), {QStringLiteral("m3"), wallClock(QDate(2025, 1, 3), QTime(10, 0))}).ok());
    EXPECT_FALSE(indexKeys().count(key("m3", 3)));
    EXPECT_EQ(search(QStringLiteral("rewritten")), std::set<QString>{});
    EXPECT_FALSE(index()->needsCompare().value());
}

// Two rounds of open, search and close must leave the index file byte for byte as it was, and
// leave no non-empty -wal file.
TEST_F(SearchIndexTest, SearchingLeavesTheIndexFileAsItIs)
{
    ASSERT_NE(index(), nullptr);
    dm->closeConnection();
    // An empty first argument gives the index's path from the archive path alone.
    const QString file = SearchIndex::locationFor({}, dbPath);
    auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(dm->openConnection().ok());
        EXPECT_EQ(search(QStringLiteral("deadline")), (std::set<QString>{"m2", "m3"}));
        dm->closeConnection();
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")) && QFileInfo(file + QStringLiteral("-wal")).size() > 0);
}

// Creating a new archive at the path of an old one must remove the old index file.
TEST_F(SearchIndexTest, ANewArchiveUnderAnOldNameStartsWithoutTheOldIndex)
{
    ASSERT_NE(index(), nullptr);
    dm->closeConnection();
    const QString file = SearchIndex::locationFor({}, dbPath);
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_TRUE(QFile::remove(dbPath));
    ASSERT_TRUE(createArchive(QString(), dbPath).ok());
    EXPECT_FALSE(QFile::exists(file));
}

// The child process stores a message and then crashes. Afterwards the index must still carry the
// pending mark and lack the new key. Reopening the connection must catch up: the message is found,
// and the key count rises from seven to eight.
TEST_F(SearchIndexTest, AKillBetweenTheCommitAndTheIndexIsCaughtUpAtTheNextOpen)
{
    ASSERT_NE(index(), nullptr);
    dm->closeConnection();
    QProcess child;
    child.start(test::binDir() + QStringLiteral("/index_crash_child"),
                {dbPath, QStringLiteral("crashed"), QStringLiteral("2025/01/20 10:00:00"), QStringLiteral("survivor of a crash")});
    // Allows the child up to 60 seconds; it must end by crashing, not by exiting normally.
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "exit code " << child.exitCode();

    {
        SearchIndex raw(SearchIndex::locationFor(QString(), dbPath));
        ASSERT_TRUE(raw.open().ok());
        EXPECT_TRUE(raw.needsCompare().value()); // the announcement outlived the process
        EXPECT_FALSE(raw.keys()->contains(key("crashed", 20)));
    }
    ASSERT_TRUE(dm->openConnection().ok());
    EXPECT_EQ(search(QStringLiteral("survivor")), std::set<QString>{"crashed"});
    EXPECT_TRUE(indexKeys().count(key("crashed", 20)));
    EXPECT_EQ(indexKeys().size(), 8u);
    EXPECT_FALSE(index()->needsCompare().value());
}

TEST_F(SearchIndexTest, AnOlderCopyOfTheArchivePutBackIsIndexedAnew)
{
    putBackAnOlderCopy(false);
}

TEST_F(SearchIndexTest, AnOlderCopyPutBackAndStoredIntoInBulkIsIndexedAnew)
{
    putBackAnOlderCopy(true);
}

// Takes a copy of the archive, then deletes m1 and stores m9. The copy is then put back while the
// index still reflects the later state. Searches must follow the restored archive: m1 is found
// again, and m9, whose body holds "backup", is not. With bulkFirst, m10 is stored in bulk into the
// copy before any search and must then be found and counted.
void SearchIndexTest::putBackAnOlderCopy(bool bulkFirst)
{
    ASSERT_NE(index(), nullptr);
    dm->closeConnection();
    const QString backup = tmp.filePath(QStringLiteral("backup.fdb"));
    ASSERT_TRUE(QFile::copy(dbPath, backup));

    ASSERT_TRUE(dm->openConnection().ok());
    ASSERT_TRUE(deleteStoredMessage(dm->FD_Message(), {QStringLiteral("m1"), wallClock(QDate(2025, 1, 1), QTime(10, 0))}).ok());
    test::MailSpec later;
    later.id = QStringLiteral("m9");
    later.date = QStringLiteral("2025/01/09 10:00:00");
    later.body = QStringLiteral("stored after the backup");
    store(later);
    dm->closeConnection();

    ASSERT_TRUE(QFile::remove(dbPath));
    ASSERT_TRUE(QFile::copy(backup, dbPath)); // the backup put back, the index left as it was
    // Makes the restored copy readable and writable by its owner.
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    if (bulkFirst) {
        // A bulk store into the copy before any search: it must not take the copy for the
        // archive the index saw.
        test::MailSpec bulk;
        bulk.id = QStringLiteral("m10");
        bulk.date = QStringLiteral("2025/01/10 10:00:00");
        bulk.body = QStringLiteral("stored in bulk");
        bulk.fileName = QStringLiteral("m10.eml");
        Result<StoredMessage> m = prepareStoredMessage(shown(bulk));
        ASSERT_TRUE(m.ok());
        BulkPipeline pipeline(QString(), dbPath);
        ASSERT_TRUE(pipeline.start().ok());
        pipeline.add(bulk.fileName, *m);
        // One result for the one message added.
        ASSERT_EQ(pipeline.finish().size(), 1);
    }
    ASSERT_TRUE(dm->openConnection().ok());
    EXPECT_EQ(search(QStringLiteral("テスト")), (std::set<QString>{"m1", "m4"}));
    EXPECT_EQ(search(QStringLiteral("backup")), std::set<QString>{});
    EXPECT_EQ(search(QStringLiteral("bulk")), bulkFirst ? std::set<QString>{"m10"} : std::set<QString>{});
    EXPECT_EQ(indexKeys().size(), bulkFirst ? 8u : 7u);
}

// The index file is overwritten with 8192 junk bytes. Opening the connection must rebuild it with
// all seven keys and working searches.
TEST_F(SearchIndexTest, ADamagedIndexFileIsBuiltAnew)
{
    ASSERT_NE(index(), nullptr);
    const QString file = index()->file();
    dm->closeConnection();
    // Its journal files are removed too, so nothing from the old index survives next to the junk.
    for (const QString& f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
        QFile::remove(f);
    QFile junk(file);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'J'));
    junk.close();

    ASSERT_TRUE(dm->openConnection().ok());
    ASSERT_NE(index(), nullptr);
    EXPECT_EQ(indexKeys().size(), 7u);
    EXPECT_EQ(search(QStringLiteral("テスト")), (std::set<QString>{"m1", "m4"}));
}

// After the index is cleared, larkspurctl reindex runs in its own process. Its standard output
// must start with the count of seven, and its standard error must show progress reaching "7 / 7
// (100 %)". Reopening must then give seven keys.
TEST_F(SearchIndexTest, ReindexRebuildsFromTheArchiveShowingProgress)
{
    ASSERT_NE(index(), nullptr);
    ASSERT_TRUE(index()->clear().ok());
    dm->closeConnection();
    QProcess p;
    p.start(test::binDir() + QStringLiteral("/larkspurctl"),
            {QStringLiteral("--settings"), tmp.path(), QStringLiteral("--db"), dbPath, QStringLiteral("reindex")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.startsWith(QStringLiteral("indexed\t7\t"))) << out.toStdString();
    EXPECT_TRUE(p.readAllStandardError().contains("reindex: 7 / 7 (100 %)"));

    ASSERT_TRUE(dm->openConnection().ok());
    EXPECT_EQ(indexKeys().size(), 7u);
    EXPECT_EQ(search(QStringLiteral("deadline")), (std::set<QString>{"m2", "m3"}));
}

} // namespace
