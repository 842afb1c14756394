// The batch store of the intake in the whole window (the batch question answered Yes): the
// progress window with "登録中 n / N" and the current file, a cancel that stops after the current
// message, and one report at the end instead of a message box per file.
#include "StoreWindowFixture.h"

#include "intake/IntakeTexts.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QProgressDialog>
#include <QPushButton>

using namespace lark;
using lark::test::StoreWindowTest;

namespace {

// Builds the Message-ID and Subject from the same id: "good" gives "<good@x>" and the subject
// "good". The extra header in more goes last, and writeMail adds the newline that ends it.
QByteArray headers(const char* id, const char* more)
{
    return QByteArray("Message-ID: <") + id + "@x>\nFrom: a@example.jp\nSubject: " + id + "\n" + more;
}

class BatchStoreWindow : public StoreWindowTest {
public:
    // One entry per DBUpdate execution: the progress label while the progress window is visible,
    // otherwise the placeholder text.
    QStringList progressTexts; // the progress window's text at each execution of DBUpdate
    // An optional hook called with the progress window during each store. Tests use it to cancel
    // or take screenshots at a chosen step.
    std::function<void(QProgressDialog*)> atStore;

    void SetUp() override
    {
        StoreWindowTest::SetUp();
        // The slot runs each time the DBUpdate action is triggered. Its context object is the
        // window, so the connection ends when the window is destroyed in TearDown.
        QObject::connect(ctx->actions().get(QStringLiteral("DBUpdate")), &QAction::triggered, window.get(), [this] {
            auto* p = window->findChild<QProgressDialog*>(QStringLiteral("BatchProgressDialog"));
            progressTexts << (p && p->isVisible() ? p->labelText() : QStringLiteral("(no progress window)"));
            if (p && atStore)
                atStore(p);
        });
    }
    // Collects the texts of Message and Error dialogs only; confirmation questions are left out.
    QStringList messageTexts() const
    {
        QStringList out;
        for (const auto& s : dialogs.shown)
            if (s.kind == platform::ScriptedDialogs::Kind::Message || s.kind == platform::ScriptedDialogs::Kind::Error)
                out << s.text;
        return out;
    }
};

TEST_F(BatchStoreWindow, StoresEveryFileAndReportsFailuresAndReplacementsOnce)
{
    const QString good = writeMail(QStringLiteral("good.eml"), headers("good", "Date: Mon, 9 Dec 2024 10:11:12 +0900"));
    const QString noDate = writeMail(QStringLiteral("nodate.eml"), headers("nodate", "X-Note: none"));
    const QString dup = writeMail(QStringLiteral("dup.eml"), headers("dup", "Date: Tue, 10 Dec 2024 10:11:12 +0900"));
    const QString received = writeMail(
        QStringLiteral("received.eml"), headers("received", "Received: from a by b; Wed, 11 Dec 2024 01:02:03 +0000"));
    // dup.eml is opened and stored alone first, so that the batch finds it already in the archive.
    openFiles({dup}); // stored before: the batch replaces it
    ctx->actions().execute(QStringLiteral("DBUpdate"));
    ASSERT_EQ(rowCountOf(), 1);
    // Clearing both lists leaves only what the batch itself records.
    progressTexts.clear();
    dialogs.clear();

    // This single Yes answers the batch question, which switches the open into the batch store.
    dialogs.confirmAnswers = {platform::Answer::Yes};
    // Takes screenshots only when LARKSPUR_SHOTS names a folder, and only during the second store,
    // while the progress window is up.
    atStore = [this](QProgressDialog* p) {
        if (!qEnvironmentVariableIsEmpty("LARKSPUR_SHOTS") && progressTexts.size() == 2)
        {
            const QDir shots(qEnvironmentVariable("LARKSPUR_SHOTS"));
            p->grab().save(shots.filePath(QStringLiteral("batch-progress.png")));
            QTest::qWait(200); // the window manager has placed the window
            QGuiApplication::primaryScreen()->grabWindow(0).save(shots.filePath(QStringLiteral("batch-screen.png")));
        }
    };
    openFiles({good, noDate, dup, received});

    EXPECT_EQ(progressTexts, (QStringList{QStringLiteral("登録中 1 / 4\ngood.eml"), QStringLiteral("登録中 2 / 4\nnodate.eml"),
                                          QStringLiteral("登録中 3 / 4\ndup.eml"), QStringLiteral("登録中 4 / 4\nreceived.eml")}));
    EXPECT_EQ(window->findChild<QProgressDialog*>(QStringLiteral("BatchProgressDialog")), nullptr)
        << "the progress window is gone at the end";
    const QStringList boxes = messageTexts();
    // The whole batch gives exactly one report box, however many files it had.
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.first(), QStringLiteral("一括登録の結果\r\n登録: 2 件"
                                            "\r\n置換: 1 件（登録済みの同じメッセージを置き換えました）\r\n  dup.eml"
                                            "\r\n失敗: 1 件\r\n  日付がないため登録できません: nodate.eml"));
    EXPECT_EQ(ctx->status(2), QStringLiteral("一括登録: 登録 2 件、置換 1 件、失敗 1 件"));
    // 1 row before the batch, plus good and received, makes 3: dup replaced its own row and nodate
    // added none.
    EXPECT_EQ(rowCountOf(), 3);
    // Edit[7] holds the subject, which headers() sets to the id, so it shows the last file that
    // was read.
    EXPECT_EQ(window->Edit[7]->text(), QStringLiteral("received")); // the last file stays shown
}

TEST_F(BatchStoreWindow, CancelStopsAfterTheCurrentMessage)
{
    QStringList files;
    for (const char* id : {"one", "two", "three"})
        files << writeMail(QString::fromLatin1(id) + QStringLiteral(".eml"),
                           headers(id, "Date: Mon, 9 Dec 2024 10:11:12 +0900"));
    dialogs.confirmAnswers = {platform::Answer::Yes};
    atStore = [this](QProgressDialog* p) {
        // Clicks the cancel button during the second store, so two stores are recorded and the
        // third file is never read.
        if (progressTexts.size() == 2) {
            auto* cancel = p->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QStringLiteral("中止"));
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    };
    openFiles(files);
    EXPECT_EQ(progressTexts.size(), 2);
    EXPECT_EQ(rowCountOf(), 2) << "the current message is stored, the next one is not read";
    EXPECT_EQ(window->Edit[7]->text(), QStringLiteral("two"));
    EXPECT_TRUE(messageTexts().isEmpty()) << "nothing failed or replaced: no box";
    // With nothing failed or replaced there is no report box; the status line alone gives the
    // count of unprocessed files.
    EXPECT_EQ(ctx->status(2), QStringLiteral("一括登録: 登録 2 件、置換 0 件、失敗 0 件（中止しました: 未処理 1 件）"));
}

} // namespace
