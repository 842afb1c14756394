// Storing many messages with a writer thread: every message whole or absent, outcomes in the
// order the messages were handed over, a failing message out of its batch, the others kept.
#include "ArchiveFixture.h"

#include "store/BulkPipeline.h"
#include "store/IndexQuery.h"
#include "store/SearchIndex.h"

#include <QDir>
#include <QFile>

using namespace lark;
using namespace lark::store;

namespace {

// Builds message i as the display would hand it over, with its own id <pN@x>, file name and body
// bytes. The date stays at the MailSpec default, so the keys of these messages differ only by id.
class BulkPipelineTest : public test::ArchiveTest {
protected:
    StoredMessage message(int i)
    {
        test::MailSpec mail;
        mail.id = QStringLiteral("<p%1@x>").arg(i);
        mail.fileName = QStringLiteral("p%1.eml").arg(i);
        mail.bytes = QByteArray("Subject: p\r\n\r\nbody ") + QByteArray::number(i) + "\r\n";
        Result<StoredMessage> m = prepareStoredMessage(shown(mail));
        EXPECT_TRUE(m.ok());
        return *m;
    }
};

TEST_F(BulkPipelineTest, StoresEveryMessageInOrderAcrossBatches)
{
    // With 10 messages and a third argument of 3, the messages span several of the pipeline's
    // rounds. A single refused message then shows that it is left out of its own round only.
    BulkPipeline pipeline(QString(), dbPath, 3);
    ASSERT_TRUE(pipeline.start().ok());
    QList<BulkOutcome> outcomes;
    for (int i = 0; i < 10; ++i) {
        const StoredMessage m = message(i);
        // Only f4 gets a copy of its message with a 300-character key id, built inside the lambda;
        // every other file is passed unchanged.
        pipeline.add(QStringLiteral("f%1").arg(i), i == 4 ? [&] {
            StoredMessage bad = m;
            bad.key.id = QString(300, QLatin1Char('x')); // longer than the key column: refused
            return bad;
        }() : m);
        // Outcomes are collected as the run goes: takeOutcomes returns those ready so far, and
        // finish returns the rest. Together they must give all 10, in the order the files were
        // added.
        outcomes += pipeline.takeOutcomes();
    }
    outcomes += pipeline.finish();
    ASSERT_EQ(outcomes.size(), 10);
    QStringList order, stored;
    for (const BulkOutcome& o : outcomes) {
        order << o.file;
        EXPECT_EQ(o.status.ok(), o.file != QLatin1String("f4")) << o.file.toStdString();
        if (o.status.ok())
            stored << o.file;
    }
    EXPECT_EQ(order, (QStringList{"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"}));
    EXPECT_EQ(stored, (QStringList{"f0", "f1", "f2", "f3", "f5", "f6", "f7", "f8", "f9"}));
    // Both tables hold 9 rows: the refused message is absent from both, and the messages around it
    // are kept.
    EXPECT_EQ(rowCount(QStringLiteral("Message_IdxTbl")), 9);
    EXPECT_EQ(rowCount(QStringLiteral("Message_DatTBL")), 9);
    EXPECT_EQ(column(QStringLiteral("Message_DatTBL"), QStringLiteral("MailDat"), QStringLiteral("<p7@x>"),
                     QStringLiteral("2025/01/31 14:05:09"))
                  .toByteArray(),
              QByteArray("Subject: p\r\n\r\nbody 7\r\n"));
}

TEST_F(BulkPipelineTest, MessagesOfManyChunksAreStoredInOrder)
{
    // 150 messages with a third argument of 7 do not divide evenly, so the last round is partly
    // filled.
    constexpr int kMessages = 150; // a few chunks, and batches that end inside them
    BulkPipeline pipeline(QString(), dbPath, 7);
    ASSERT_TRUE(pipeline.start().ok());
    QList<BulkOutcome> outcomes;
    for (int i = 0; i < kMessages; ++i) {
        pipeline.add(QStringLiteral("f%1").arg(i), message(i));
        outcomes += pipeline.takeOutcomes();
    }
    outcomes += pipeline.finish();
    ASSERT_EQ(outcomes.size(), kMessages);
    for (int i = 0; i < kMessages; ++i) {
        EXPECT_EQ(outcomes[i].file, QStringLiteral("f%1").arg(i));
        EXPECT_TRUE(outcomes[i].status.ok()) << i;
    }
    EXPECT_EQ(rowCount(QStringLiteral("Message_IdxTbl")), kMessages);
    EXPECT_EQ(rowCount(QStringLiteral("Message_DatTBL")), kMessages);
}

TEST_F(BulkPipelineTest, TheSearchIndexHoldsExactlyTheCommittedMessages)
{
    // The pipeline lives in an inner scope, so it is destroyed before the search index is opened
    // below.
    QStringList storedKeys;
    {
        BulkPipeline pipeline(QString(), dbPath, 2);
        ASSERT_TRUE(pipeline.start().ok());
        for (int i = 0; i < 5; ++i) {
            StoredMessage m = message(i);
            // Each body gets a word of its own, zebraNquill, that the trigram search below can
            // look for.
            m.mailBody = QStringLiteral("line %1 zebra%1quill").arg(i);
            if (i == 2)
                m.senderName = QString(80, QLatin1Char('n')); // longer than its column: refused
            pipeline.add(QStringLiteral("f%1").arg(i), m);
        }
        for (const BulkOutcome& o : pipeline.finish()) {
            if (o.status.ok())
                storedKeys << keyText(o.key);
        }
        EXPECT_TRUE(pipeline.searchIndexStatus().ok()) << pipeline.searchIndexStatus().errorText().toStdString();
    }
    ASSERT_EQ(storedKeys.size(), 4);

    // The index lives at the location derived from the archive path, and the test opens it the way
    // a later run would.
    SearchIndex index(SearchIndex::locationFor(QString(), dbPath));
    ASSERT_TRUE(index.open().ok());
    const Result<QSet<QString>> keys = index.keys();
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(*keys, QSet<QString>(storedKeys.begin(), storedKeys.end()));
    // The run's announcement went with its end; the archive was empty before the run, so the
    // index is in step without a comparison.
    EXPECT_EQ(*index.lastMark(), 0);
    EXPECT_FALSE(*index.needsCompare());

    // Asks the index for the ids whose bodies match the trigrams of one word, allowing up to 100
    // results.
    auto candidates = [&](const QString& word) {
        CandidatePlan plan;
        plan.allOf.append(IndexTerm{IndexTerm::Bodies, {trigramExpression({word})}});
        const Result<QSet<QString>> ids = index.candidateIds(plan, 100);
        EXPECT_TRUE(ids.ok());
        return ids ? *ids : QSet<QString>();
    };
    EXPECT_EQ(candidates(QStringLiteral("zebra3quill")), QSet<QString>{QStringLiteral("<p3@x>")});
    // zebra2quill matches nothing, because message 2 was refused and never committed.
    EXPECT_TRUE(candidates(QStringLiteral("zebra2quill")).isEmpty());
}

TEST_F(BulkPipelineTest, ANewIndexBesideAFilledArchiveIsComparedAtItsNextUse)
{
    // Runs a full pipeline over the messages numbered from up to to-1, and expects each of them to
    // be stored.
    auto run = [&](int from, int to) {
        BulkPipeline pipeline(QString(), dbPath, 2);
        ASSERT_TRUE(pipeline.start().ok());
        for (int i = from; i < to; ++i)
            pipeline.add(QStringLiteral("f%1").arg(i), message(i));
        for (const BulkOutcome& o : pipeline.finish())
            EXPECT_TRUE(o.status.ok()) << o.file.toStdString();
    };
    run(0, 3);
    const QString file = SearchIndex::locationFor(QString(), dbPath);
    // Deletes the index file together with its -wal and -shm side files, so the second run has to
    // start a new index.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    run(3, 5); // the index now lacks the first three
    SearchIndex index(file);
    ASSERT_TRUE(index.open().ok());
    // The new index holds only the 2 messages of the second run, and the archive's 5 rows make it
    // ask for a comparison.
    EXPECT_EQ(*index.size(), 2);
    EXPECT_TRUE(*index.needsCompare());
}

TEST_F(BulkPipelineTest, AnIndexThatCannotBeOpenedLeavesTheStoreWholeAndIsReported)
{
    // Putting a folder where the index file goes makes the index impossible to open, while the
    // archive itself stays usable.
    ASSERT_TRUE(QDir().mkpath(SearchIndex::locationFor(QString(), dbPath))); // a folder, not an index
    BulkPipeline pipeline(QString(), dbPath, 2);
    ASSERT_TRUE(pipeline.start().ok());
    for (int i = 0; i < 3; ++i)
        pipeline.add(QStringLiteral("f%1").arg(i), message(i));
    const QList<BulkOutcome> outcomes = pipeline.finish();
    ASSERT_EQ(outcomes.size(), 3);
    for (const BulkOutcome& o : outcomes)
        EXPECT_TRUE(o.status.ok()) << o.file.toStdString();
    EXPECT_EQ(rowCount(QStringLiteral("Message_IdxTbl")), 3);
    EXPECT_FALSE(pipeline.searchIndexStatus().ok());
}

TEST_F(BulkPipelineTest, AnArchiveThatCannotBeOpenedIsReportedAtStart)
{
    // The archive file does not exist, so start fails. add is still accepted afterwards, and
    // finish reports that message as failed.
    BulkPipeline pipeline(QString(), tmp.filePath(QStringLiteral("missing.fdb")));
    EXPECT_FALSE(pipeline.start().ok());
    pipeline.add(QStringLiteral("f"), message(1));
    const QList<BulkOutcome> outcomes = pipeline.finish();
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_FALSE(outcomes[0].status.ok());
    EXPECT_EQ(rowCount(QStringLiteral("Message_IdxTbl")), 0);
}

} // namespace
