// Storing messages: insert or update per message key, both rows in one transaction, texts cut
// to their columns, the file stored byte for byte; the store action's texts and states.
#include "ArchiveFixture.h"

#include "store/MessageWriter.h"
#include "store/StoreOperation.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace lark;
using namespace lark::store;
using lark::test::MailSpec;

// StoreTest adds nothing to the archive fixture; it only gives the storing tests their own suite,
// so each one starts from the fixture's fresh archive.
class StoreTest : public lark::test::ArchiveTest {};

// A message key is stored once: a second store of the same key must update both rows in place
// rather than insert a second pair.
TEST_F(StoreTest, SameMessageTwiceLeavesOneRowPerTableWithTheNewValues)
{
    MailSpec first;
    store(first);
    // The copy keeps first's id and date, so both store calls address the same key and only the
    // subject, body and file bytes differ.
    MailSpec second = first;
    second.subject = "changed subject";
    second.body = "new body";
    second.bytes = "new file content";
    store(second);
    // One row in each table after two stores shows the second store took the update path; an
    // insert would have left two rows or failed on the key.
    EXPECT_EQ(rowCount("Message_IdxTbl"), 1);
    EXPECT_EQ(rowCount("Message_DatTBL"), 1);
    EXPECT_EQ(column("Message_IdxTbl", "Message_Subject", first.id, first.date).toString(), "changed subject");
    EXPECT_EQ(column("Message_IdxTbl", "MailBody", first.id, first.date).toString(), "new body");
    // The file row is checked as well, since an update that touched only the index row would leave
    // the old file bytes here.
    EXPECT_EQ(column("Message_DatTBL", "MailDat", first.id, first.date).toByteArray(), QByteArray("new file content"));
}

// The key is the pair of id and date, so the same id under another date is a separate message.
TEST_F(StoreTest, SameIdDifferentDatesAreTwoMessages)
{
    MailSpec a;
    // b copies a's id and takes a different date, so only the date tells the two apart.
    MailSpec b = a;
    b.date = "2025/01/31 14:05:10";
    store(a);
    store(b);
    // Two rows per table show that a differing date alone makes a new key and does not replace a's
    // rows.
    EXPECT_EQ(rowCount("Message_IdxTbl"), 2);
    EXPECT_EQ(rowCount("Message_DatTBL"), 2);
}

// Each displayed value decides a column. The file extension gives Message_ftype, ignoring letter
// case (".EML" and ".eml" both give "1"). ".msg" gives "2" and any other extension gives "0".
// mdatType is stored as its decimal text. A trailing space in the file name is dropped before both
// the type and the stored name are worked out.
TEST_F(StoreTest, ColumnsTakeTheDisplayedValues)
{
    // fileName and mdatType are the inputs; ftype and storedName are the values the columns are
    // expected to hold.
    struct Case {
        QString fileName;
        int mdatType;
        QString ftype;
        QString storedName;
    } cases[] = {
        {"REPORT.EML", 2, "1", "REPORT.EML"},
        {"item.msg", 1, "2", "item.msg"},
        {"notes.txt", 0, "0", "notes.txt"},
        {"blank.eml ", 3, "1", "blank.eml"},
    };
    // n numbers the cases so that each gets its own id and reads back only its own rows.
    int n = 0;
    for (const Case& c : cases) {
        MailSpec m;
        // The ids run "<case1@x>" to "<case4@x>", in the order of the table.
        m.id = QStringLiteral("<case%1@x>").arg(++n);
        m.fileName = c.fileName;
        m.mdatType = c.mdatType;
        m.account = "account-key";
        store(m);
        // The streamed file name names the failing case in the test output, since all four cases
        // share these checks.
        EXPECT_EQ(column("Message_IdxTbl", "Message_ftype", m.id, m.date).toString(), c.ftype) << c.fileName.toStdString();
        EXPECT_EQ(column("Message_IdxTbl", "Message_dtype", m.id, m.date).toString(), QString::number(c.mdatType));
        EXPECT_EQ(column("Message_IdxTbl", "Account_Key", m.id, m.date).toString(), "account-key");
        EXPECT_EQ(column("Message_DatTBL", "Message_FileName", m.id, m.date).toString(), c.storedName);
    }
}

// An empty id is not refused or replaced; it takes part in the key like any other text.
TEST_F(StoreTest, EmptyMessageIdIsAKeyLikeAnyOther)
{
    MailSpec m;
    m.id = "";
    store(m);
    EXPECT_EQ(rowCount("Message_IdxTbl"), 1);
    // Looking the row up with "" finds it, so the id was stored as empty text; "m1.eml" is the
    // file name the default MailSpec carries.
    EXPECT_EQ(column("Message_DatTBL", "Message_FileName", "", m.date).toString(), "m1.eml");
}

// Sender_Name holds 64 characters, Message_Subject and Recieve_Address 256 each, and the cut
// counts characters, not bytes. MailDat has no such limit.
TEST_F(StoreTest, LongTextsAreCutToTheirColumnsAndTheFileStaysWhole)
{
    MailSpec m;
    m.senderName = QString(100, QLatin1Char('N'));
    // Each of these 300 characters is one UTF-16 unit outside ASCII. The cut leaves 256 of them,
    // which shows that their UTF-8 length of several bytes each is not what is counted.
    m.subject = QString(300, QChar(0x984C));
    m.recieveAddress = QString(400, QLatin1Char('r'));
    // 200000 bytes must come back unchanged, unlike the texts above.
    m.bytes = QByteArray(200000, 'z');
    store(m);
    EXPECT_EQ(column("Message_IdxTbl", "Sender_Name", m.id, m.date).toString(), QString(64, QLatin1Char('N')));
    EXPECT_EQ(column("Message_IdxTbl", "Message_Subject", m.id, m.date).toString(), QString(256, QChar(0x984C)));
    // Only the length of the address is checked here: 400 characters cut to 256.
    EXPECT_EQ(column("Message_IdxTbl", "Recieve_Address", m.id, m.date).toString().size(), 256);
    EXPECT_EQ(column("Message_DatTBL", "MailDat", m.id, m.date).toByteArray(), m.bytes);
}

// The cut never splits a character of two UTF-16 units; it keeps as many whole characters as fit
// in the column's count.
TEST_F(StoreTest, TextOutsideTheBasicPlaneIsCutToWhatItsColumnHolds)
{
    // Such a character takes two of a column's characters in the archive.
    const QString santa = QString::fromUcs4(U"\U0001F385", 1);
    MailSpec m;
    // 60 characters are 120 units for a 64-unit column: 32 of them (64 units) are kept.
    m.senderName = santa.repeated(60);
    // "x" plus 200 characters is 401 units. After the 1 unit of "x", 255 units remain, and these
    // hold 127 whole characters (254 units); a 128th would need 257.
    m.subject = QStringLiteral("x") + santa.repeated(200);
    store(m);
    // Still one row, so the over-long texts were cut before the insert instead of making it fail.
    EXPECT_EQ(rowCount("Message_IdxTbl"), 1);
    EXPECT_EQ(column("Message_IdxTbl", "Sender_Name", m.id, m.date).toString(), santa.repeated(32));
    EXPECT_EQ(column("Message_IdxTbl", "Message_Subject", m.id, m.date).toString(), QStringLiteral("x") + santa.repeated(127));
}

// The pattern (i * 131) & 0xff passes through every byte value, zero and the high bytes among
// them, and 70000 bytes is more than 65535, so neither a text conversion nor a 16-bit length would
// survive the round trip.
TEST_F(StoreTest, MailDatKeepsEveryByte)
{
    MailSpec m;
    QByteArray bytes;
    // 131 is odd, so i * 131 modulo 256 runs through all 256 values in every block of 256 indexes.
    for (int i = 0; i < 70000; ++i)
        bytes.append(char((i * 131) & 0xff));
    m.bytes = bytes;
    store(m);
    EXPECT_EQ(column("Message_DatTBL", "MailDat", m.id, m.date).toByteArray(), bytes);
}

// storeMessage runs the given callback between writing the index row and writing the file row, so
// a failure there tests the rollback of a half-written message.
TEST_F(StoreTest, FailureBetweenTheTwoRecordsLeavesNeitherRow)
{
    // prepareStoredMessage turns what the window shows into the values of both rows; the test
    // stores that through storeMessage directly instead of through the fixture's store.
    Result<StoredMessage> m = prepareStoredMessage(shown(MailSpec{}));
    ASSERT_TRUE(m.ok());
    // The callback's failure is reported as kFileRecordError, because it stands where the file
    // record would be written.
    const Status s = storeMessage(dm->FD_Message(), *m, [] { return Status(makeError("simulated failure")); });
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().code, kFileRecordError);
    // No index row either: the row written before the failure was rolled back together with the
    // missing file row.
    EXPECT_EQ(rowCount("Message_IdxTbl"), 0);
    EXPECT_EQ(rowCount("Message_DatTBL"), 0);
}

// An update that fails halfway must leave the previous values of the key in both tables.
TEST_F(StoreTest, FailedUpdateOfAnExistingMessageKeepsTheOldRowsWhole)
{
    MailSpec old;
    store(old);
    MailSpec next = old;
    next.subject = "replacement";
    Result<StoredMessage> m = prepareStoredMessage(shown(next));
    ASSERT_TRUE(m.ok());
    const Status s = storeMessage(dm->FD_Message(), *m, [] { return Status(makeError("simulated failure")); });
    ASSERT_FALSE(s.ok());
    // "Subject" is what the default MailSpec stored, so the replacement subject never reached the
    // row.
    EXPECT_EQ(column("Message_IdxTbl", "Message_Subject", old.id, old.date).toString(), "Subject");
    EXPECT_EQ(column("Message_DatTBL", "MailDat", old.id, old.date).toByteArray(), old.bytes);
}

// BulkStore gathers up to 10 messages in one transaction; one message that fails is taken out of
// the batch while the others stay pending.
TEST_F(StoreTest, BulkStoreKeepsTheGoodMessagesOfABatchWithAFailure)
{
    // The second argument is the batch size, that is, how many messages a transaction holds before
    // batchFull reports it full.
    BulkStore bulk(dm->FD_Message(), 10);
    for (int i = 0; i < 3; ++i) {
        MailSpec mail;
        mail.id = QStringLiteral("<bulk%1@x>").arg(i);
        mail.fileName = QStringLiteral("b%1.eml").arg(i);
        Result<StoredMessage> m = prepareStoredMessage(shown(mail));
        ASSERT_TRUE(m.ok());
        // Only the second message gets the failing callback; it is reset right after each add, so
        // messages 0 and 2 are written normally.
        if (i == 1)
            bulk.betweenRecords = [] { return Status(makeError("simulated failure")); };
        const Status s = bulk.add(*m);
        // Clearing the callback also keeps it from running during the commit.
        bulk.betweenRecords = nullptr;
        EXPECT_EQ(s.ok(), i != 1) << i;
    }
    // pending counts the messages waiting for the commit: the two good ones, not the failed one.
    EXPECT_EQ(bulk.pending(), 2);
    ASSERT_TRUE(bulk.commit().ok());
    EXPECT_EQ(rowCount("Message_IdxTbl"), 2);
    EXPECT_EQ(rowCount("Message_DatTBL"), 2);
    // An invalid value means no row was found for that key, so nothing of "<bulk1@x>" was
    // committed.
    EXPECT_FALSE(column("Message_IdxTbl", "Message_ID", "<bulk1@x>", "2025/01/31 14:05:09").isValid());
}

// When the failure also loses the transaction, the good messages already in the batch cannot be
// kept, so the whole batch is given up.
TEST_F(StoreTest, BulkStoreDropsTheBatchWhenAFailedMessageCannotBeTakenOutAlone)
{
    BulkStore bulk(dm->FD_Message(), 10);
    // Each call builds a prepared message with its own id; the result is dereferenced without a
    // check because the default mail prepares without error.
    auto message = [this](int i) {
        MailSpec mail;
        mail.id = QStringLiteral("<drop%1@x>").arg(i);
        return *prepareStoredMessage(shown(mail));
    };
    ASSERT_TRUE(bulk.add(message(0)).ok());
    // The batch's transaction is gone when the second record fails: the failed message's batch
    // cannot be rolled back and written again without it, so nothing of the batch may be
    // committed.
    bulk.betweenRecords = [&bulk] {
        // loseTransaction ends the batch's transaction in the middle of the add, as a dropped
        // connection would.
        bulk.loseTransaction();
        return Status(makeError("simulated failure"));
    };
    EXPECT_FALSE(bulk.add(message(1)).ok());
    bulk.betweenRecords = nullptr;
    // The batch reports itself full after the loss, which tells a caller to commit now instead of
    // adding more.
    EXPECT_TRUE(bulk.batchFull());
    // The commit fails and writes nothing, not even message 0, which was added successfully before
    // the loss.
    EXPECT_FALSE(bulk.commit().ok());
    EXPECT_EQ(rowCount("Message_IdxTbl"), 0);
    EXPECT_EQ(rowCount("Message_DatTBL"), 0);

    // After the failed commit the same BulkStore starts a fresh batch, and message 2 is committed
    // alone.
    ASSERT_TRUE(bulk.add(message(2)).ok());
    ASSERT_TRUE(bulk.commit().ok());
    EXPECT_EQ(rowCount("Message_IdxTbl"), 1);
    EXPECT_EQ(rowCount("Message_DatTBL"), 1);
}

// A failed replacement inside a batch keeps both the old rows of that key and the other messages
// of the batch.
TEST_F(StoreTest, BulkStoreFailedReplacementKeepsTheOldRowsAndTheRestOfItsBatch)
{
    MailSpec old;
    old.id = "<old@x>";
    store(old);
    BulkStore bulk(dm->FD_Message(), 10);
    MailSpec fresh;
    fresh.id = "<fresh@x>";
    // The fresh message is a new key and goes into the batch first, before the failing
    // replacement.
    ASSERT_TRUE(bulk.add(*prepareStoredMessage(shown(fresh))).ok());
    MailSpec next = old;
    next.subject = "replacement";
    bulk.betweenRecords = [] { return Status(makeError("simulated failure")); };
    // This key already has rows from the store above, so the failing add tries to replace them and
    // must restore them.
    const Status s = bulk.add(*prepareStoredMessage(shown(next)));
    bulk.betweenRecords = nullptr;
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.error().code, kFileRecordError);
    QList<StoredMessage> committed;
    // commit fills the given list with the messages it actually wrote; only the fresh one is in
    // it.
    ASSERT_TRUE(bulk.commit(&committed).ok());
    ASSERT_EQ(committed.size(), 1);
    EXPECT_EQ(committed[0].key.id, "<fresh@x>");
    // Two rows per table: the old message and the fresh one, with no second row for the old key.
    EXPECT_EQ(rowCount("Message_IdxTbl"), 2);
    EXPECT_EQ(rowCount("Message_DatTBL"), 2);
    EXPECT_EQ(column("Message_IdxTbl", "Message_Subject", old.id, old.date).toString(), "Subject");
    EXPECT_EQ(column("Message_DatTBL", "MailDat", old.id, old.date).toByteArray(), old.bytes);
}

// With a batch size of 2, five messages need several commits on the same BulkStore. Each commit
// happens when batchFull says so, and a last commit writes what is left.
TEST_F(StoreTest, BulkStoreWritesBatchAfterBatchWithTheSameStatements)
{
    BulkStore bulk(dm->FD_Message(), 2);
    for (int i = 0; i < 5; ++i) {
        MailSpec mail;
        mail.id = QStringLiteral("<batch%1@x>").arg(i);
        ASSERT_TRUE(bulk.add(*prepareStoredMessage(shown(mail))).ok()) << i;
        // The commit inside the loop ends a full batch, and the next add opens a new one.
        if (bulk.batchFull()) {
            ASSERT_TRUE(bulk.commit().ok()) << i;
        }
    }
    // The last commit writes the message that did not fill a batch.
    ASSERT_TRUE(bulk.commit().ok());
    EXPECT_EQ(rowCount("Message_IdxTbl"), 5);
    EXPECT_EQ(rowCount("Message_DatTBL"), 5);
}

// Both ways of storing must write identical rows, null-ness of every column included, so a message
// stored in bulk cannot be told apart from one stored by the action.
TEST_F(StoreTest, BulkStoreWritesTheSameRowsAsTheStoreAction)
{
    // Every column of both rows of a key, with whether it is null.
    auto rows = [this](const QString& id) {
        // rows returns the values of the index row followed by those of the file row for one id,
        // with an "is null" flag after each column that may be null.
        QSqlQuery q(dm->FD_Message().database());
        QStringList out;
        for (const QString& sql :
             {QStringLiteral("select Message_Date, Account_Key, Account_Key is null, Sender_Name, Sender_Name is null, "
                             "Sender_Address, Recieve_Name, Recieve_Address, Message_Subject, Message_dtype, "
                             "Message_ftype, MailBody, MailBody is null from Message_IdxTbl where Message_ID = ?"),
              QStringLiteral("select Message_Date, Message_FileName, Message_FileExt, Message_FileExt is null, "
                             "MailDat, MailDat is null from Message_DatTBL where Message_ID = ?")}) {
            // The same query object runs both statements one after the other; prepare resets it
            // between them.
            EXPECT_TRUE(q.prepare(sql));
            q.addBindValue(id);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
            EXPECT_TRUE(q.next()) << id.toStdString();
            // Byte arrays are turned into hex so that binary content, zero bytes included,
            // compares as plain text in the list.
            for (int i = 0; i < q.record().count(); ++i)
                out << (q.value(i).typeId() == QMetaType::QByteArray ? QString::fromLatin1(q.value(i).toByteArray().toHex())
                                                                     : q.value(i).toString());
            // A second row would mean the id is stored twice.
            EXPECT_FALSE(q.next());
        }
        return out;
    };
    StoredMessage full;
    // Both messages use a date built by wallClock from a separate date and time, as the key needs.
    full.key.date = wallClock(QDate(2025, 1, 31), QTime(14, 5, 9));
    full.accountKey = QStringLiteral("acct");
    full.senderName = QStringLiteral("送信者 \U0001F600");
    full.senderAddress = QStringLiteral("a@example.jp");
    full.recieveName = QStringLiteral("受信者");
    full.recieveAddress = QStringLiteral("b@example.jp");
    full.subject = QStringLiteral("件名 ") + QString::fromUcs4(U"\U0001F600", 1);
    full.dtype = QStringLiteral("1");
    full.ftype = QStringLiteral("1");
    for (int i = 0; i < 3000; ++i) // a body of several blob segments
        full.mailBody += QStringLiteral("line %1 本文\r\n").arg(i);
    full.fileName = QStringLiteral("full.eml");
    full.fileExt = QStringLiteral(".eml");
    // The explicit length keeps the zero byte, at which a plain C string would end. The 17 bytes
    // repeated 5000 times give 85000 bytes of binary mail data.
    full.mailDat = QByteArray("From: a\r\n\r\n\0\xff body", 17).repeated(5000);
    // sparse leaves accountKey and fileExt untouched but sets senderName and mailDat to empty
    // values, so the two kinds of emptiness can be told apart in the rows.
    StoredMessage sparse; // null and empty values
    sparse.key.date = wallClock(QDate(1999, 12, 31), QTime(23, 59, 59));
    sparse.senderName = QStringLiteral("");
    sparse.dtype = QStringLiteral("0");
    sparse.ftype = QStringLiteral("0");
    sparse.fileName = QStringLiteral("sparse");
    sparse.mailDat = QByteArray("");

    int n = 0;
    // Each value set is stored twice: by storeMessage under "<actionN@x>" and by a BulkStore under
    // "<bulkN@x>", with N being 1 for full and 2 for sparse.
    for (const StoredMessage& values : {full, sparse}) {
        ++n;
        // Only the ids differ between the two copies, so any other difference in the rows comes
        // from the way they were stored.
        StoredMessage action = values, bulkMessage = values;
        action.key.id = QStringLiteral("<action%1@x>").arg(n);
        bulkMessage.key.id = QStringLiteral("<bulk%1@x>").arg(n);
        ASSERT_TRUE(storeMessage(dm->FD_Message(), action).ok());
        {
            BulkStore bulk(dm->FD_Message(), 10);
            ASSERT_TRUE(bulk.add(bulkMessage).ok());
            ASSERT_TRUE(bulk.commit().ok());
        }
        // The rows are compared as whole lists, so one differing column or null flag fails the
        // test.
        EXPECT_EQ(rows(bulkMessage.key.id), rows(action.key.id)) << n;
    }
    EXPECT_EQ(rows("<bulk2@x>")[2], "true"); // Account_Key stayed null
    EXPECT_EQ(rows("<bulk2@x>")[4], "false"); // the empty sender name did not

    // A key stored before is replaced with the new values, as the store action replaces it.
    StoredMessage again = sparse;
    // The sparse values under bulk1's key, with full's date, so the bulk store replaces existing
    // rows instead of inserting new ones.
    again.key.id = QStringLiteral("<bulk1@x>");
    again.key.date = full.key.date;
    {
        BulkStore bulk(dm->FD_Message(), 10);
        ASSERT_TRUE(bulk.add(again).ok());
        ASSERT_TRUE(bulk.commit().ok());
    }
    again.key.id = QStringLiteral("<action1@x>");
    ASSERT_TRUE(storeMessage(dm->FD_Message(), again).ok());
    EXPECT_EQ(rows("<bulk1@x>"), rows("<action1@x>"));
    // Still four rows per table: both replacements updated rows in place.
    EXPECT_EQ(rowCount("Message_IdxTbl"), 4);
    EXPECT_EQ(rowCount("Message_DatTBL"), 4);
}

// checkStorable does not cut anything; it refuses a message with any value its column cannot hold,
// with kIndexRecordError for the index fields and kFileRecordError for the file name and
// extension. The test uses plain TEST, since no archive is opened.
TEST(CheckStorable, RefusesWhatTheArchiveWouldRefuse)
{
    auto valid = [] {
        StoredMessage m;
        m.key = MessageKey{QStringLiteral("<a@x>"), wallClock(QDate(2025, 1, 31), QTime(14, 5, 9))};
        m.dtype = QStringLiteral("0");
        m.ftype = QStringLiteral("1");
        m.fileName = QStringLiteral("a.eml");
        m.fileExt = QStringLiteral(".eml");
        return m;
    };
    EXPECT_TRUE(checkStorable(valid()).ok());
    // Each of these characters is one code point needing four UTF-8 bytes and two UTF-16 units.
    auto fourByteChars = [](int n) { // n characters of four UTF-8 bytes each
        QString s;
        for (int i = 0; i < n; ++i)
            s += QString::fromUcs4(U"\U0001F600", 1);
        return s;
    };
    // Each case changes one field of a message that would otherwise be valid.
    struct Case {
        const char* name;
        std::function<void(StoredMessage&)> change;
        int code; // 0: storable
    };
    // The limits are checked at their edges: an id of 256 characters passes and 257 fails, a
    // sender name of 64 passes and 65 fails. The receiver name counts two per four-byte character,
    // so 32 of them fill 64 and 33 make 66. The type must be a single letter, the date must be
    // present, and the year must be below 10000.
    const QList<Case> cases = {
        {"id of 256 characters", [](StoredMessage& m) { m.key.id = QString(256, QLatin1Char('i')); }, 0},
        {"id of 257 characters", [](StoredMessage& m) { m.key.id = QString(257, QLatin1Char('i')); }, kIndexRecordError},
        {"sender name of 64 characters", [](StoredMessage& m) { m.senderName = QString(64, QLatin1Char('n')); }, 0},
        {"sender name of 65 characters", [](StoredMessage& m) { m.senderName = QString(65, QLatin1Char('n')); },
         kIndexRecordError},
        {"receiver name of 32 four-byte characters", [&](StoredMessage& m) { m.recieveName = fourByteChars(32); }, 0},
        {"receiver name of 33 four-byte characters (66 in the archive)",
         [&](StoredMessage& m) { m.recieveName = fourByteChars(33); }, kIndexRecordError},
        {"subject of 257 characters", [](StoredMessage& m) { m.subject = QString(257, QLatin1Char('s')); },
         kIndexRecordError},
        {"two-letter type", [](StoredMessage& m) { m.dtype = QStringLiteral("12"); }, kIndexRecordError},
        {"file name of 257 characters", [](StoredMessage& m) { m.fileName = QString(257, QLatin1Char('f')); },
         kFileRecordError},
        {"extension of 17 characters", [](StoredMessage& m) { m.fileExt = QString(17, QLatin1Char('e')); },
         kFileRecordError},
        {"no date", [](StoredMessage& m) { m.key.date = QDateTime(); }, kIndexRecordError},
        {"year 10000", [](StoredMessage& m) { m.key.date = wallClock(QDate(10000, 1, 1), QTime(0, 0)); },
         kIndexRecordError},
    };
    // Each case starts again from valid(), so an earlier change cannot leak into a later case.
    for (const Case& c : cases) {
        StoredMessage m = valid();
        c.change(m);
        const Status s = checkStorable(m);
        EXPECT_EQ(s.ok(), c.code == 0) << c.name;
        if (!s.ok()) {
            EXPECT_EQ(s.error().code, c.code) << c.name;
        }
    }
}

// Added messages are written only by commit; a BulkStore ended without one leaves both tables
// empty.
TEST_F(StoreTest, BulkStoreWithoutCommitStoresNothing)
{
    {
        BulkStore bulk(dm->FD_Message(), 10);
        Result<StoredMessage> m = prepareStoredMessage(shown(MailSpec{}));
        ASSERT_TRUE(m.ok());
        ASSERT_TRUE(bulk.add(*m).ok());
    }
    // The rows are counted after the block, once the BulkStore is gone.
    EXPECT_EQ(rowCount("Message_IdxTbl"), 0);
    EXPECT_EQ(rowCount("Message_DatTBL"), 0);
}

// The store action as the main window runs it.
class DBUpdateTest : public lark::test::ArchiveTest {
protected:
    // Each test sets current before running the action, and the action reads the message to store
    // through shownMessage.
    void SetUp() override
    {
        lark::test::ArchiveTest::SetUp();
        ctx->shownMessage = [this] { return current; };
        // The action is enabled here so that execute runs it; the success test below shows that it
        // turns itself off afterwards.
        ctx->actions().enable("DBUpdate");
    }
    // current is copied into the store action each time shownMessage is called.
    shell::ShownMessage current;
};

// After a successful store, status pane 2 reads kStoreDone, the action is off, no dialog was
// shown, and one index row exists.
TEST_F(DBUpdateTest, SuccessReportsAndDisablesTheAction)
{
    current = shown(MailSpec{});
    ctx->actions().execute("DBUpdate");
    // Index 2 selects the status pane that reports the store.
    EXPECT_EQ(ctx->status(2), kStoreDone);
    EXPECT_FALSE(ctx->actions().enabled("DBUpdate"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(rowCount("Message_IdxTbl"), 1);
}

// A failure at the file record shows kFileRecordFailed alone and leaves the action enabled, so the
// same message can be stored again.
TEST_F(DBUpdateTest, FileRecordFailureShowsItsMessageAndEnablesARetry)
{
    current = shown(MailSpec{});
    // storeFaultPoint on the data module plays the part of the callback between the two records
    // when the action stores.
    dm->storeFaultPoint = [] { return Status(makeError("simulated failure")); };
    ctx->actions().execute("DBUpdate");
    EXPECT_EQ(dialogs.texts(), QStringList{kFileRecordFailed});
    EXPECT_TRUE(ctx->actions().enabled("DBUpdate"));
    // The success text is not shown after a failure.
    EXPECT_EQ(ctx->status(2), QString());
    EXPECT_EQ(rowCount("Message_IdxTbl"), 0);
}

// A message whose date is empty is refused before anything is written, with a dialog that names
// the file.
TEST_F(DBUpdateTest, MessageWithoutDateIsRefusedWithAReasonAndNothingStored)
{
    MailSpec m;
    m.date = "";
    current = shown(m);
    ctx->actions().execute("DBUpdate");
    ASSERT_EQ(dialogs.texts().size(), 1);
    // The text ends with the file name of the shown message, "m1.eml".
    EXPECT_EQ(dialogs.texts().first(), QStringLiteral("日付がないため登録できません: m1.eml"));
    EXPECT_EQ(rowCount("Message_IdxTbl"), 0);
    EXPECT_EQ(rowCount("Message_DatTBL"), 0);
}

// The action opens a closed connection itself before storing.
TEST_F(DBUpdateTest, ClosedConnectionIsOpenedForTheStore)
{
    dm->FD_Message().close();
    current = shown(MailSpec{});
    ctx->actions().execute("DBUpdate");
    EXPECT_EQ(ctx->status(2), kStoreDone);
    EXPECT_EQ(rowCount("Message_DatTBL"), 1);
}

// With the archive path pointing at a folder that does not exist, the connection cannot be opened.
// The failure is reported as an index record failure followed by the database's own error text.
TEST_F(DBUpdateTest, UnreachableArchiveReportsTheIndexMessageWithTheDatabaseText)
{
    dm->FD_Message().close();
    // connectionSetup below applies this new path to the connection.
    ctx->Ldb_Path1 = tmp.filePath("gone/none.fdb");
    dm->connectionSetup();
    current = shown(MailSpec{});
    ctx->actions().execute("DBUpdate");
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().first().startsWith(kIndexRecordFailed));
    // Being longer than kIndexRecordFailed shows that the database's text was added after it.
    EXPECT_GT(dialogs.texts().first().size(), kIndexRecordFailed.size());
    EXPECT_TRUE(ctx->actions().enabled("DBUpdate"));
}
