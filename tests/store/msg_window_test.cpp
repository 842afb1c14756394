// Outlook items in the whole main window with a real archive: opened and dropped alone and mixed
// with Internet messages in one batch, each shown, stored under its own key with file type "2"
// and its bytes unchanged, an unreadable item in a batch neither shown nor stored, and a stored
// item displayed again from the archive with both working copies removed afterwards.
#include "../intake/MsgFixture.h"
#include "Composition.h"

#include "intake/IntakeTexts.h"
#include "platform/Delay.h"
#include "platform/ScriptedDialogs.h"
#include "shell/AppContext.h"
#include "shell/ModeWord.h"
#include "shell/ui/TFrmLarksp.h"
#include "store/DmLdb.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace lark;
using lark::test::msgObject;
using platform::Answer;

namespace {

// One archived message as rows() reads it: the subject from the index table, and the file type,
// file name and raw stored bytes from the data table.
struct Row {
    QString subject;
    QString ftype;
    QString fileName;
    QByteArray bytes;
};

// Builds a whole main window over a fresh folder, with scripted dialogs. Every dialog answer is
// queued in advance, and the texts the dialogs show are recorded for checking.
class MsgWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed Tokyo zone makes the item's 00:30 UTC time show as 09:30 in Edit[1].
        qputenv("TZ", "Asia/Tokyo");
        ASSERT_TRUE(dir.isValid());
        ctx = std::make_unique<shell::AppContext>();
        ctx->setDialogs(&dialogs);
        ctx->setProgramFolder(QCoreApplication::applicationDirPath());
        window = std::make_unique<shell::TFrmLarksp>(*ctx, shell::StartOptions{}, dir.path());
        // The subsystems are created before the window is shown and before the store module is
        // looked up by its object name.
        app::createSubsystems(*window);
        window->show();
        dm = window->findChild<store::TDm_Ldb*>(QStringLiteral("Dm_Ldb"));
        // Every test needs the message archive open; stopping here keeps later failures from
        // hiding this cause.
        ASSERT_TRUE(dm && dm->FD_Message().isOpen());
    }
    void TearDown() override
    {
        // The window is built over *ctx, so it is destroyed first.
        window.reset();
        ctx.reset();
    }

    // Writes a minimal Internet message into the input folder. All such messages share one Date
    // header, and the body is derived from the subject, so messages are told apart by id and
    // subject.
    QString eml(const QString& name, const QByteArray& id, const QByteArray& subject)
    {
        const QString path = in.filePath(name);
        test::writeAll(path, "Message-ID: <" + id + ">\r\nDate: Mon, 9 Dec 2024 10:11:12 +0900\r\n"
                             "From: a@example.jp\r\nTo: b@example.jp\r\nSubject: " + subject
                                 + "\r\n\r\nbody of " + subject + "\r\n");
        return path;
    }
    // Builds an Outlook item from the given subject and id, with a body, a sender, header text, a
    // fixed time and one attachment named 資料.txt holding "attached". It saves the item into the
    // input folder and returns its path.
    QString item(const QString& name, const QString& id, const QString& subject)
    {
        auto m = msgObject();
        m->unicode(0x0037, subject)
            .unicode(0x1035, id)
            .unicode(0x1000, QStringLiteral("本文 ") + subject)
            .unicode(0x0C1A, QStringLiteral("山田 太郎"))
            .unicode(0x0C1F, QStringLiteral("taro@example.jp"))
            .unicode(0x007D, QStringLiteral("Subject: ") + subject + QStringLiteral("\r\n"))
            .time(0x0E06, QDateTime(QDate(2024, 12, 10), QTime(0, 30, 0), Qt::UTC));
        auto a = msgObject();
        a->longValue(0x3705, 1).unicode(0x3707, QStringLiteral("資料.txt")).binary(0x3701, "attached");
        m->attachment(a);
        const QString path = in.filePath(name);
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(m->save(path));
        return path;
    }

    // The two tables are joined on both Message_ID and Message_Date, since a message's key is that
    // pair. Sorting by subject lets the tests check rows by position.
    QList<Row> rows()
    {
        QList<Row> out;
        QSqlQuery q(dm->FD_Message().database());
        EXPECT_TRUE(q.exec("SELECT i.Message_Subject, i.Message_ftype, d.Message_FileName, d.MailDat "
                           "FROM Message_IdxTbl i JOIN Message_DatTBL d ON d.Message_ID = i.Message_ID "
                           "AND d.Message_Date = i.Message_Date ORDER BY i.Message_Subject"));
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toByteArray()});
        return out;
    }

    // Queues one file-dialog result and runs the MessageOpen action, so the action's open dialog
    // hands back exactly these files.
    void openFiles(const QStringList& files)
    {
        platform::FileDialogResult chosen;
        chosen.files = files;
        dialogs.openAnswers = {chosen};
        ctx->actions().execute(QStringLiteral("MessageOpen"));
    }

    // Returns the attachment names shown in ListView1, in list order.
    QStringList attachments() const
    {
        QStringList out;
        for (int i = 0; i < window->ListView1->count(); ++i)
            out << window->ListView1->item(i)->text();
        return out;
    }

    // dir is the folder given to the window. in holds the input files, kept apart from the
    // window's own folder.
    QTemporaryDir dir;
    QTemporaryDir in;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<shell::AppContext> ctx;
    std::unique_ptr<shell::TFrmLarksp> window;
    store::TDm_Ldb* dm = nullptr;
};

} // namespace

TEST_F(MsgWindowTest, OpenedAndDroppedItemsAreStoredUnderTheirOwnKeysAndShownAgain)
{
    // One item alone: shown, stored with the action.
    const QString alone = item(QStringLiteral("alone.msg"), QStringLiteral("<alone@x>"), QStringLiteral("単独"));
    openFiles({alone});
    EXPECT_EQ(window->Edit[0]->text(), QStringLiteral("<alone@x>"));
    // The item's time of 00:30 UTC shows as 09:30 because of the Tokyo zone set in SetUp.
    EXPECT_EQ(window->Edit[1]->text(), QStringLiteral("2024/12/10 09:30:00"));
    EXPECT_EQ(window->Edit[7]->text(), QStringLiteral("単独"));
    EXPECT_EQ(window->Editor->toPlainText(), QStringLiteral("本文 単独"));
    EXPECT_EQ(attachments(), QStringList{QStringLiteral("資料.txt")});
    // Its attachment saved through the list's action.
    window->ListView1->setCurrentRow(0);
    const QString savedAs = in.filePath(QStringLiteral("saved.txt"));
    dialogs.saveAnswers = {savedAs};
    ctx->actions().execute(QStringLiteral("SavetoDisk"));
    EXPECT_EQ(test::readAll(savedAs), QByteArray("attached"));
    // A freshly opened message that is not yet stored must allow DBUpdate.
    ASSERT_TRUE(ctx->actions().enabled(QStringLiteral("DBUpdate")));
    ctx->actions().execute(QStringLiteral("DBUpdate"));
    EXPECT_EQ(ctx->status(2), QStringLiteral("DB更新が完了しました"));

    // A batch through the dialog: a.eml, b.msg, c.eml, stored without asking again.
    const QString a = eml(QStringLiteral("a.eml"), "a@x", "A-eml");
    const QString b = item(QStringLiteral("b.msg"), QStringLiteral("<b@x>"), QStringLiteral("B-msg"));
    const QString c = eml(QStringLiteral("c.eml"), "c@x", "C-eml");
    // Only one Yes is queued for three files: the batch is expected to ask once, not once per
    // file.
    dialogs.confirmAnswers = {Answer::Yes};
    openFiles({a, b, c});
    // A drop: d.msg and e.eml.
    const QString d = item(QStringLiteral("d.msg"), QStringLiteral("<d@x>"), QStringLiteral("D-msg"));
    const QString e = eml(QStringLiteral("e.eml"), "e@x", "E-eml");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(d), QUrl::fromLocalFile(e)});
    dialogs.confirmAnswers = {Answer::Yes};
    // The enter event is sent before the drop so that the panel takes part in the drag.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->Panel1, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->Panel1, &drop);
    // Lets the event loop run the deferred intake before the archive is read.
    platform::Delay(100); // the intake runs once the drag has ended

    const QList<Row> stored = rows();
    // Six rows: the lone item, three from the dialog batch and two from the drop, each under its
    // own key.
    ASSERT_EQ(stored.size(), 6);
    const QHash<QString, QString> files{{"A-eml", a}, {"B-msg", b}, {"C-eml", c}, {"D-msg", d}, {"E-eml", e}, {"単独", alone}};
    for (const Row& r : stored) {
        ASSERT_TRUE(files.contains(r.subject)) << r.subject.toStdString();
        // Stored bytes must equal the source file's bytes for Outlook items as well as Internet
        // messages.
        EXPECT_EQ(r.bytes, test::readAll(files[r.subject])) << r.subject.toStdString();
        EXPECT_EQ(r.fileName, QFileInfo(files[r.subject]).fileName());
        // Items are recognised by "msg" in the subject or by the lone item's subject, and must
        // have type "2"; the .eml messages must have "1".
        EXPECT_EQ(r.ftype, r.subject.contains(QLatin1String("msg")) || r.subject == QStringLiteral("単独")
                               ? QStringLiteral("2")
                               : QStringLiteral("1"))
            << r.subject.toStdString();
    }

    // The stored item b.msg displayed again from the archive looks like the opened one.
    openFiles({b});
    const QStringList openedEdits = [&] {
        QStringList s;
        for (QLineEdit* le : window->Edit)
            s << le->text();
        return s;
    }();
    const QString openedText = window->Editor->toPlainText();
    // Storing b.msg again under the same key must not add a row; DBConnect reloads FDTbl1 so the
    // count can be checked.
    ctx->actions().execute(QStringLiteral("DBUpdate")); // stored again: the same key, one row
    ctx->actions().execute(QStringLiteral("DBConnect"));
    ASSERT_EQ(dm->FDTbl1().rowCount(), 6);
    // row stays -1 if no loaded row has the id <b@x>; ASSERT_GE then stops the test.
    int row = -1;
    for (int r = 0; r < dm->FDTbl1().rowCount(); ++r)
        if (dm->FDTbl1().rowAt(r)->key().id == QStringLiteral("<b@x>"))
            row = r;
    ASSERT_GE(row, 0);
    // The display is cleared first, so the fields compared below can only come from the archive
    // copy.
    ctx->callClearMsgDisp();
    dm->FDTbl1().setCurrentRow(row);
    ctx->actions().execute(QStringLiteral("DispMsgDat"));
    QStringList shownEdits;
    for (QLineEdit* le : window->Edit)
        shownEdits << le->text();
    EXPECT_EQ(shownEdits, openedEdits);
    EXPECT_EQ(window->Editor->toPlainText(), openedText);
    EXPECT_EQ(attachments(), QStringList{QStringLiteral("資料.txt")});
    EXPECT_TRUE(window->Memo1->toPlainText().contains(QStringLiteral("Subject: B-msg")));
    EXPECT_EQ(ctx->MsgReadCounter, 1);
    // A message shown from the archive must not be storable again but must still be savable.
    EXPECT_FALSE(ctx->actions().enabled(QStringLiteral("DBUpdate")));
    EXPECT_TRUE(ctx->actions().enabled(QStringLiteral("MessageSave")));
    // Neither working copy of the fetched item may remain in the working folder.
    for (const char* copy : {"b.msg", "tmp_b.msg"})
        EXPECT_FALSE(QFileInfo::exists(QDir(ctx->workingFolder()).filePath(QString::fromLatin1(copy))))
            << copy << ": both working copies of the fetched item are removed";
}

TEST_F(MsgWindowTest, AnUnreadableItemInABatchIsNeitherShownNorStored)
{
    const QString a = eml(QStringLiteral("a.eml"), "a@x", "A-eml");
    const QString broken = in.filePath(QStringLiteral("broken.msg"));
    test::writeAll(broken, "this is no Outlook item");
    const QString b = eml(QStringLiteral("b.eml"), "b@x", "B-eml");

    // Each file asked about in turn: every question answered Yes.
    dialogs.confirmAnswers = {Answer::No, Answer::Yes, Answer::Yes, Answer::Yes};
    openFiles({a, broken, b});
    // The unreadable-item notice must have been shown.
    EXPECT_TRUE(dialogs.texts().contains(intake::texts::kDropUnreadable));
    QList<Row> stored = rows();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].subject, QStringLiteral("A-eml"));
    EXPECT_EQ(stored[0].bytes, test::readAll(a));
    EXPECT_EQ(stored[1].subject, QStringLiteral("B-eml"));
    EXPECT_EQ(stored[1].bytes, test::readAll(b));
    // No recorded dialog text may name broken.msg, so no store question was asked about it.
    for (const QString& t : dialogs.texts())
        EXPECT_FALSE(t.contains(QLatin1String("broken.msg"))) << "no store question for the unreadable item";

    // The same through a drop, stored without asking.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(broken), QUrl::fromLocalFile(a)});
    // Clears the recorded texts and answers, so the drop's dialogs are checked on their own.
    dialogs.clear();
    dialogs.confirmAnswers = {Answer::Yes};
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->Panel1, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->Panel1, &drop);
    platform::Delay(100);
    EXPECT_TRUE(dialogs.texts().contains(intake::texts::kDropUnreadable));
    stored = rows();
    // Still two rows: a.eml is stored again under its existing key, and broken.msg is not stored.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].bytes, test::readAll(a));
    // After the drop, the readable message is the one displayed.
    EXPECT_EQ(window->Edit[7]->text(), QStringLiteral("A-eml"));
}
