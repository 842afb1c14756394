// larkspurctl with Outlook item files: "show --json" prints the same keys as for Internet
// messages, "store" stores items under their own keys with file type "2" and their bytes
// unchanged, and refuses an item without a message id or one that is no Outlook item.
#include "../intake/MsgFixture.h"
#include "store/ArchiveConnection.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;
using lark::test::msgObject;

namespace {

// Both streams are decoded to text here, as these tests compare text lines and parse JSON.
struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// No archive is made in SetUp: the show test needs none, and the store test runs init-db itself.
class MsgCli : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QTemporaryDir runtime;
    QString db() const { return tmp.filePath("archive.fdb"); }

    void SetUp() override
    {
        // Owner-only permissions on the runtime folder, as XDG_RUNTIME_DIR is expected to have.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Runs larkspurctl with the settings folder and archive before the command's own arguments,
    // the private runtime folder and TZ fixed to Asia/Tokyo; it waits up to 600000 ms, ten
    // minutes, and a timeout is only a non-fatal failure.
    CtlRun ctl(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("TZ", "Asia/Tokyo");
        p.setProcessEnvironment(env);
        p.start(test::binDir() + "/larkspurctl", QStringList{"--settings", tmp.path(), "--db", db()} + args);
        EXPECT_TRUE(p.waitForFinished(600000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Writes an item file into the temporary folder holding the subject, a body, a sender name, a
    // sender address and a UTC time under the property ids shown; the show test reads these back
    // as message_subject, body, sender_name, sender_address and message_date. One attachment child
    // carries the name "添付.txt" and the bytes "abc".
    QString item(const QString& name, const QString& id, const QString& subject)
    {
        auto m = msgObject();
        m->unicode(0x0037, subject)
            .unicode(0x1000, QStringLiteral("本文です"))
            .unicode(0x0C1A, QStringLiteral("山田 太郎"))
            .unicode(0x0C1F, QStringLiteral("taro@example.jp"))
            .time(0x0E06, QDateTime(QDate(2024, 12, 9), QTime(1, 2, 3), Qt::UTC));
        // An empty id writes no message-id property at all, which is the case store must refuse.
        if (!id.isEmpty())
            m->unicode(0x1035, id);
        auto a = msgObject();
        a->longValue(0x3705, 1).unicode(0x3707, QStringLiteral("添付.txt")).binary(0x3701, "abc");
        m->attachment(a);
        const QString path = tmp.filePath(name);
        // A failed save is only a non-fatal failure, and the path is returned either way.
        EXPECT_TRUE(m->save(path));
        return path;
    }
};

// Returns an empty array when the file cannot be opened, which then differs from any stored item.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(MsgCli, ShowPrintsTheItemAsJson)
{
    // The item's time, 01:02:03 UTC, is 10:02:03 in Asia/Tokyo (UTC+9), the message_date expected
    // below.
    const QString path = item("a.msg", "<a@example.jp>", "件名A");
    const CtlRun run = ctl({"show", path, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(o.value("message_id").toString(), QStringLiteral("<a@example.jp>"));
    EXPECT_EQ(o.value("message_date").toString(), QStringLiteral("2024/12/09 10:02:03"));
    EXPECT_EQ(o.value("message_subject").toString(), QStringLiteral("件名A"));
    EXPECT_EQ(o.value("sender_name").toString(), QStringLiteral("山田 太郎"));
    EXPECT_EQ(o.value("sender_address").toString(), QStringLiteral("taro@example.jp"));
    EXPECT_EQ(o.value("mdattype").toInt(), 1);
    EXPECT_EQ(o.value("body").toString(), QStringLiteral("本文です"));
    EXPECT_EQ(o.value("attachments").toArray(), QJsonArray({QStringLiteral("添付.txt")}));
    // These keys must exist even though this item gives them nothing, so the JSON has the same
    // shape as for Internet messages.
    EXPECT_TRUE(o.contains("html") && o.contains("attachments2") && o.contains("messages") && o.contains("recieve_name"));
    // No working copy is left beside the item.
    EXPECT_FALSE(QFile::exists(tmp.filePath("tmp_a.msg")));

    // Not an Outlook item: exit code 1 and a reason.
    QFile junk(tmp.filePath("junk.msg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a compound file");
    junk.close();
    // A plain text file is no compound file, so show must exit with 1 and give the reason on
    // standard error.
    const CtlRun bad = ctl({"show", junk.fileName(), "--json"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("not an Outlook item")) << bad.err.toStdString();
}

TEST_F(MsgCli, StoreKeepsEachItemUnderItsOwnKey)
{
    ASSERT_EQ(ctl({"init-db", db()}).exitCode, 0);
    const QString a = item("a.msg", "<a@example.jp>", "A");
    // The upper-case ".MSG" extension must be taken as an item file too.
    const QString b = item("B.MSG", "<b@example.jp>", "B");
    const QString draft = item("draft.msg", QString(), "draft");
    // One refused item makes the whole run exit with 1, while the other two are still stored.
    const CtlRun run = ctl({"store", a, b, draft});
    EXPECT_EQ(run.exitCode, 1);
    // Each file gets one tab-separated line: outcome, path, message id and the date in local time.
    EXPECT_TRUE(run.out.contains("stored\t" + a + "\t<a@example.jp>\t2024/12/09 10:02:03")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("stored\t" + b + "\t<b@example.jp>")) << run.out.toStdString();
    // The refusal line carries the reason followed by the file's name without its folder.
    EXPECT_TRUE(run.out.contains("failed\t" + draft + QStringLiteral("\tメッセージIDがないため登録できません: draft.msg"))) << run.out.toStdString();

    store::ArchiveConnection c;
    c.setParameters(QString(), db());
    ASSERT_TRUE(c.open().ok());
    QSqlQuery q(c.database());
    // Index and data rows are joined on message id and date, and ordered by id so that "<a@...>"
    // comes before "<b@...>".
    ASSERT_TRUE(q.exec("SELECT i.Message_ID, i.Message_ftype, i.Message_Subject, d.Message_FileName, d.MailDat "
                       "FROM Message_IdxTbl i JOIN Message_DatTBL d ON d.Message_ID = i.Message_ID "
                       "AND d.Message_Date = i.Message_Date ORDER BY i.Message_ID"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("<a@example.jp>"));
    // Items are stored with file type "2".
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("A"));
    // The data column holds the file's bytes exactly as they are on disk.
    EXPECT_EQ(q.value(4).toByteArray(), readAll(a));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("<b@example.jp>"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("2"));
    EXPECT_EQ(q.value(4).toByteArray(), readAll(b));
    // Exactly two rows: the draft without a message id left none.
    EXPECT_FALSE(q.next());
}
