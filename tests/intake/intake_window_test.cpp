// The intake in the main window: opening one and several files through the dialog (questions and
// their numbering, DBUpdate executed through the action), drops on the upper pane, the attachment
// lists with their icons, enabling rules and pop-up menus, and a hostile attachment name.
#include "IntakeTestEnv.h"
#include "intake/IntakeHandlers.h"
#include "intake/IntakeTexts.h"
#include "intake/ui/HtmlView.h"
#include "intake/ui/IntakeUi.h"
#include "intake/ui/WebEngineSetup.h"
#include "platform/Delay.h"
#include "shell/ui/TFrmLarksp.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPlatformSurfaceEvent>
#include <QSignalSpy>
#include <QWindow>
#include <QTest>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace lark;
using namespace lark::intake;
using platform::Answer;

namespace {

// The lambda runs while statics are initialised, before main and so before any test here builds a
// window, which makes the HTML view environment ready once for the whole file; the bool exists
// only so the lambda has something to initialise.
const bool kPrepared = [] {
    ui::prepareHtmlViewEnvironment();
    return true;
}();

// Builds a one-part UTF-8 plain text mail with a fixed Date and From; the subject is dropped into
// a base64 encoded word, and the body string also serves as the local part of the Message-ID, so
// the same body always gives the same id.
QByteArray plainMail(const char* subjectUtf8Base64, const char* body)
{
    return test::crlf(QByteArray("Message-ID: <") + body + "@example.jp>\nDate: Mon, 9 Dec 2024 10:11:12 +0900\n"
                      "From: =?UTF-8?B?5bGx55Sw5aSq6YOO?= <taro@example.jp>\nTo: hanako@example.jp\n"
                      "Subject: =?UTF-8?B?" + subjectUtf8Base64 + "?=\n"
                      "Content-Type: text/plain; charset=utf-8\n\n" + body + "\n");
}

// Subjects: "会議の件", "見積書", "請求書".
const char* const kSubjects64[] = {"5Lya6K2w44Gu5Lu2", "6KaL56mN5pu4", "6KuL5rGC5pu4"};
// Index for index the readable form of kSubjects64: mail(i) writes a file with kSubjects64[i], and
// the tests compare the shown subject with kSubjects[i].
const char* const kSubjects[] = {"会議の件", "見積書", "請求書"};

// Makes a multipart/mixed mail with one text part and then one base64 octet-stream part for each
// name, in list order; an empty list leaves only the text part.
QByteArray mailWithAttachments(const QList<QByteArray>& names)
{
    QByteArray m = "Subject: att\nFrom: a@example.jp\nContent-Type: multipart/mixed; boundary=b\n\n"
                   "--b\nContent-Type: text/plain\n\nsee attached\n";
    // Each part's content is "content of " plus its name exactly as given, so a saved or opened
    // file shows which part it came from, even when the listed name has been changed.
    for (const QByteArray& name : names)
        m += "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=\"" + name
            + "\"\nContent-Transfer-Encoding: base64\n\n" + QByteArray("content of " + name).toBase64() + "\n";
    // The closing delimiter goes on after the last part, and the whole message is passed through
    // test::crlf as one piece.
    return test::crlf(m + "--b--\n");
}

// Counts the native surfaces a window lets go of.
struct SurfaceWatch : QObject {
    // Number of SurfaceAboutToBeDestroyed events seen on the watched window; any value above zero
    // means the native window was torn down.
    int destroyed = 0;
    // Only counts: it returns the base class result, which is false, so every event still reaches
    // the window.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::PlatformSurface
            && static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
            ++destroyed;
        return QObject::eventFilter(o, e);
    }
};

// Each test gets a new environment, main window and intake UI, built in SetUp and torn down with
// the fixture.
class IntakeWindow : public ::testing::Test {
protected:
    test::IntakeEnv env; // the settings folder, dialogs and Tokyo time
    // Kept in a unique_ptr so a test can destroy the window early without closing it first.
    std::unique_ptr<shell::TFrmLarksp> window;
    // What installIntakeUi hands back: the handlers that the tests drive directly and the HTML
    // view.
    ui::IntakeUi intake;
    QStringList stored; // subject shown at each execution of DBUpdate

    // The order matters: the program folder is set before the window is built, the intake is
    // installed on the finished window, and the DBUpdate spy is connected before show(), so no
    // store goes unseen.
    void SetUp() override
    {
        env.ctx.setProgramFolder(QCoreApplication::applicationDirPath());
        window = std::make_unique<shell::TFrmLarksp>(env.ctx, shell::StartOptions{}, env.dir.path());
        intake = ui::installIntakeUi(*window);
        // Set to zero so the attachment lists are already filled when the open call returns and
        // the tests look at them.
        intake.handlers->reader().attachmentDelayMs = 0;
        // The window is the context object, so Qt drops this connection when the window is
        // destroyed and the lambda never reaches a window that is gone.
        QObject::connect(env.ctx.actions().get(QStringLiteral("DBUpdate")), &QAction::triggered, window.get(),
                         [this] { stored << window->Edit[7]->text(); });
        window->show();
    }

    // Writes m<i>.eml into the test folder and returns its path; the file names are the ones
    // storeQuestion expects to see in the questions.
    QString mail(int i) { return env.file(QStringLiteral("m%1.eml").arg(i), plainMail(kSubjects64[i], "body")); }
    // Scripts one answer for the open dialog and then triggers MessageOpen; the tests check the
    // result right after this returns, so the whole intake, questions included, runs inside the
    // trigger.
    void openThroughDialog(const QStringList& files)
    {
        env.dialogs.openAnswers = {platform::FileDialogResult{files, 2}};
        env.ctx.actions().get(QStringLiteral("MessageOpen"))->trigger();
    }
    // Keeps only the confirmation dialogs, in the order they were shown; messages such as the
    // not-a-mail notice are left out.
    QStringList confirmTexts() const
    {
        QStringList out;
        for (const auto& s : env.dialogs.shown)
            if (s.kind == platform::ScriptedDialogs::Kind::Confirm)
                out << s.text;
        return out;
    }
    QString subject() const { return window->Edit[7]->text(); }
    // Asks the action registry, not the QAction, so this is the state that the enabling rules set.
    bool enabled(const char* action) { return env.ctx.actions().enabled(QString::fromLatin1(action)); }
    // Pop-up menus are found by object name, pmAttachments1 for the first list and pmAttachments2
    // for the second.
    QMenu* menu(int list) const { return window->findChild<QMenu*>(QStringLiteral("pmAttachments%1").arg(list)); }
    // Items are matched by object name; when none matches, a failure is recorded and false comes
    // back, so a missing item cannot pass as disabled.
    bool menuItemEnabled(int list, const char* action) const
    {
        for (QAction* a : menu(list)->actions())
            if (a->objectName() == QLatin1String(action))
                return a->isEnabled();
        ADD_FAILURE() << "no menu item for " << action;
        return false;
    }
    // Sends the event straight to the upper pane, the drop target, and reports whether its handler
    // left the event accepted, which is how a refused drag shows.
    bool send(QEvent& e)
    {
        QApplication::sendEvent(window->Panel1, &e);
        return e.isAccepted();
    }
};

} // namespace

// With one file there is neither a batch question nor a store question, and DBUpdate is enabled
// but never triggered, so nothing is stored.
TEST_F(IntakeWindow, OneFileIsShownWithoutQuestionsAndNotStored)
{
    openThroughDialog({mail(0)});
    EXPECT_TRUE(confirmTexts().isEmpty());
    EXPECT_EQ(subject(), QString::fromUtf8(kSubjects[0]));
    EXPECT_EQ(window->Edit[3]->text(), QStringLiteral("山田太郎"));
    // The Date field is shown in the window's format with the +0900 time kept as it is.
    EXPECT_EQ(window->Edit[1]->text(), QStringLiteral("2024/12/09 10:11:12"));
    EXPECT_EQ(window->Editor->toPlainText(), QStringLiteral("body"));
    // Memo1 holds the raw source, which begins with the file's first header line.
    EXPECT_TRUE(window->Memo1->toPlainText().startsWith(QStringLiteral("Message-ID:")));
    EXPECT_TRUE(enabled("DBUpdate"));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(window->StatusPanel[2]->text(), texts::kMessageShown);

    // The user's correction of a header edit is what the store operation reads.
    window->Edit[7]->setFocus();
    window->Edit[7]->selectAll();
    QTest::keyClicks(window->Edit[7], QStringLiteral("fixed"));
    EXPECT_EQ(env.ctx.shownMessage().edits[7], QStringLiteral("fixed"));
}

// The first confirmation is the batch question. No to it leads to one store question per file,
// numbered with the files still left (3, 2, 1), while Yes stores all three with no further
// questions.
TEST_F(IntakeWindow, SeveralFilesAskTheQuestionsWhileEachFileIsShown)
{
    struct Case {
        Answer batch;
        QStringList expectedQuestions;
        QStringList subjectsAtQuestions;
        QStringList expectedStored;
    };
    const QString a = QStringLiteral("m0.eml"), b = QStringLiteral("m1.eml"), c = QStringLiteral("m2.eml");
    const QString s0 = QString::fromUtf8(kSubjects[0]), s1 = QString::fromUtf8(kSubjects[1]),
                  s2 = QString::fromUtf8(kSubjects[2]);
    const Case cases[] = {
        {Answer::No,
         {texts::kBatchQuestion, texts::storeQuestion(3, a), texts::storeQuestion(2, b), texts::storeQuestion(1, c)},
         {s0, s0, s1, s2},
         {s0, s2}}, // Yes, No, Yes to the three store questions
        {Answer::Yes, {texts::kBatchQuestion}, {s0}, {s0, s1, s2}},
    };
    // One window serves both cases, so the scripted dialogs and the store record are cleared at
    // the start of each.
    for (const Case& k : cases) {
        env.dialogs.clear();
        stored.clear();
        QStringList subjectsAtQuestions;
        // Records the subject shown when each question appears; this proves that file n is on
        // screen while its own question is asked, and that the first file is shown during the
        // batch question.
        env.dialogs.onShow = [&](const platform::ScriptedDialogs::Shown& s) {
            if (s.kind == platform::ScriptedDialogs::Kind::Confirm)
                subjectsAtQuestions << subject();
        };
        // The first answer goes to the batch question; the other three are used only when it is
        // No, and then Yes, No, Yes store the first and third files, giving the expected s0 and
        // s2.
        env.dialogs.confirmAnswers = {k.batch, Answer::Yes, Answer::No, Answer::Yes};
        openThroughDialog({mail(0), mail(1), mail(2)});
        EXPECT_EQ(confirmTexts(), k.expectedQuestions);
        EXPECT_EQ(subjectsAtQuestions, k.subjectsAtQuestions);
        EXPECT_EQ(stored, k.expectedStored);
        EXPECT_EQ(subject(), s2); // the last file stays shown
        // Cleared because the callback refers to subjectsAtQuestions, which ends with this loop
        // pass.
        env.dialogs.onShow = nullptr;
    }
}

// The text file is refused with a notice and not a question, yet it still uses up its number: m0
// is asked as 3, notes.txt would have been 2, and m2 is asked as 1.
TEST_F(IntakeWindow, AFileThatIsNoMailFileIsRefusedAndTheNumberingGoesOn)
{
    const QString txt = env.file(QStringLiteral("notes.txt"), "just text\n");
    // Three Noes answer the batch question and the two store questions, so nothing is stored, and
    // the subject stays that of the last readable file.
    env.dialogs.confirmAnswers = {Answer::No, Answer::No, Answer::No};
    openThroughDialog({mail(0), txt, mail(2)});
    EXPECT_EQ(env.dialogs.texts(), (QStringList{texts::kBatchQuestion, texts::storeQuestion(3, QStringLiteral("m0.eml")),
                                                texts::kNotMailFile, texts::storeQuestion(1, QStringLiteral("m2.eml"))}));
    EXPECT_EQ(subject(), QString::fromUtf8(kSubjects[2]));
}

TEST_F(IntakeWindow, DroppedFilesAreCopiedIntoTheWorkingFolderShownAndStored)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(mail(0)), QUrl::fromLocalFile(mail(1))});

    // An accepted enter hides the editor so the drop label shows, and it changes the pane's
    // background; the leave that follows must put both back.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(send(enter));
    EXPECT_TRUE(window->Editor->isHidden()); // the drop label shows
    EXPECT_EQ(window->Panel1->backgroundRole(), QPalette::ToolTipBase);
    QDragLeaveEvent leave;
    send(leave);
    EXPECT_FALSE(window->Editor->isHidden());

    // Yes to the batch question stores both dropped files one after the other.
    env.dialogs.confirmAnswers = {Answer::Yes};
    // A new enter after the leave, because the drop comes as part of a drag that was accepted
    // again.
    QDragEnterEvent again(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    send(again);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(send(drop));
    platform::Delay(50); // the intake runs once the drag has ended
    EXPECT_EQ(confirmTexts(), QStringList{texts::kBatchQuestion});
    EXPECT_EQ(stored, (QStringList{QString::fromUtf8(kSubjects[0]), QString::fromUtf8(kSubjects[1])}));
    // Only the two dropped files are in the working folder, and m1's copy is the same byte for
    // byte as its source.
    EXPECT_EQ(env.workingFiles(), (QStringList{QStringLiteral("m0.eml"), QStringLiteral("m1.eml")}));
    EXPECT_EQ(test::readAll(QDir(env.ctx.workingFolder()).filePath(QStringLiteral("m1.eml"))), test::readAll(mail(1)));
    // The message file now points at the working copy of the last file, not at the source it was
    // dropped from.
    EXPECT_EQ(env.ctx.awk_MessageFile, QDir(env.ctx.workingFolder()).filePath(QStringLiteral("m1.eml")));
    EXPECT_FALSE(window->Editor->isHidden());
    // When the intake ends, the drop state is left: the editor is visible again and the background
    // is Button once more.
    EXPECT_EQ(window->Panel1->backgroundRole(), QPalette::Button);
}

TEST_F(IntakeWindow, DroppedMessageDataIsShownFromItsWorkingCopy)
{
    QMimeData data;
    // Data with no URL: the pane writes it to a working copy named message.eml and shows it; a
    // single item brings no question at all.
    data.setData(QStringLiteral("message/rfc822"), plainMail(kSubjects64[1], "dragged"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(send(enter));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    send(drop);
    platform::Delay(50);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
    EXPECT_EQ(subject(), QString::fromUtf8(kSubjects[1]));
    EXPECT_EQ(window->Editor->toPlainText(), QStringLiteral("dragged"));
    EXPECT_EQ(env.workingFiles(), QStringList{QStringLiteral("message.eml")});
}

// The report comes first and then only the store question for the one readable item, numbered 1;
// no batch question is asked, so the one scripted No goes to that question.
TEST_F(IntakeWindow, ADroppedItemThatCannotBeReadIsReportedAndAWorkingCopyIsNeverEmptied)
{
    // A folder named like a mail file gives no stream; the next item is still taken.
    const QString folder = QDir(env.dir.path()).filePath(QStringLiteral("in/folder.eml"));
    QDir().mkpath(folder);
    // A file dropped out of the working folder is its own working copy: it must keep its bytes.
    const QString copy = QDir(env.ctx.workingFolder()).filePath(QStringLiteral("again.eml"));
    // Here the source and the copy target are the same path, so copying must not truncate the file
    // before it is read.
    test::writeAll(copy, plainMail(kSubjects64[2], "kept"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(copy)});
    env.dialogs.confirmAnswers = {Answer::No};
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    ASSERT_TRUE(send(enter));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    send(drop);
    platform::Delay(50);
    EXPECT_EQ(env.dialogs.texts(),
              (QStringList{texts::kDropUnreadable, texts::storeQuestion(1, QStringLiteral("again.eml"))}));
    EXPECT_EQ(test::readAll(copy), plainMail(kSubjects64[2], "kept"));
    EXPECT_EQ(window->Editor->toPlainText(), QStringLiteral("kept"));
}

// Plain text and remote URLs are refused in any mode; local mail files are refused once MLSender
// is checked.
TEST_F(IntakeWindow, DragsAreRefusedInSenderModeAndWithoutMessages)
{
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/a.eml"))});
    for (QMimeData* data : {&text, &remote}) {
        QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        EXPECT_FALSE(send(e));
    }
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(mail(0))});
    env.ctx.actions().check(QStringLiteral("MLSender"), true);
    QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(send(e));
    // A refused enter must not show the drop label, so the editor stays visible.
    EXPECT_FALSE(window->Editor->isHidden());
}

TEST_F(IntakeWindow, AttachmentListsShowIconsAndFollowTheEnablingRules)
{
    // Five attachments go to the first list, so its tab shows and becomes current, while the tab
    // of the empty second list stays hidden.
    openThroughDialog({env.file(QStringLiteral("att.eml"),
                                mailWithAttachments({"report.PDF", "data.dat", "secret.asc", "doc.gpg", "encrypted.bin"}))});
    QListWidget* list = window->ListView1;
    ASSERT_EQ(list->count(), 5);
    EXPECT_TRUE(window->isTabVisible(window->TabSheet2));
    EXPECT_FALSE(window->isTabVisible(window->TabSheet5));
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet2);
    EXPECT_EQ(list->iconSize(), QSize(24, 24)); // 96 dpi
    for (int i = 0; i < list->count(); ++i)
        EXPECT_FALSE(list->item(i)->icon().isNull()) << i;
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("report.PDF"));

    // openWith and decrypt are the states the enabling rules should give each row, in list order.
    struct Row {
        int index;
        bool openWith, decrypt;
    };
    // Row 4 lists openWith as true, but its expectation below is masked by the index check, so
    // OpenWith must be off for encrypted.bin; the upper-case PDF extension still enables it for
    // report.PDF.
    const Row rows[] = {{0, true, false}, {1, false, false}, {2, false, true}, {3, false, true}, {4, true, true}};
    for (const Row& r : rows) {
        list->setCurrentRow(r.index);
        // Selecting a row puts its name in the third status panel.
        EXPECT_EQ(window->StatusPanel[2]->text(), list->item(r.index)->text());
        EXPECT_TRUE(enabled("SavetoDisk")) << r.index;
        EXPECT_EQ(enabled("OpenWith"), r.openWith && r.index != 4) << r.index; // "encrypted" in the name
        EXPECT_EQ(enabled("DecryptGpg"), r.decrypt) << r.index;
        EXPECT_EQ(enabled("SaveToDiskDGpg"), r.decrypt) << r.index;
        // The pop-up menu items follow the action states row by row.
        EXPECT_EQ(menuItemEnabled(1, "OpenWith"), enabled("OpenWith")) << r.index;
        EXPECT_EQ(menuItemEnabled(1, "DecryptGpg"), r.decrypt) << r.index;
    }
    // The mouse leaves the list with an entry selected: nothing changes; without one: all off.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list, &leave);
    EXPECT_TRUE(enabled("SavetoDisk"));
    list->clearSelection();
    QApplication::sendEvent(list, &leave);
    for (const char* a : {"SavetoDisk", "OpenWith", "DecryptGpg", "SaveToDiskDGpg"})
        EXPECT_FALSE(enabled(a)) << a;
    EXPECT_FALSE(menuItemEnabled(1, "SavetoDisk"));

    // The second list by its own rules.
    intake.handlers->display().addEntry(2, QStringLiteral("inner.DAT"), -1);
    intake.handlers->display().addEntry(2, QStringLiteral("inner.txt"), -1);
    ASSERT_EQ(window->ListView2->count(), 2);
    window->ListView2->setCurrentRow(0);
    EXPECT_TRUE(enabled("SaveToDiskA2"));
    EXPECT_FALSE(enabled("OpenWithA2"));
    EXPECT_FALSE(menuItemEnabled(2, "OpenWith"));
    window->ListView2->setCurrentRow(1);
    EXPECT_TRUE(enabled("OpenWithA2"));
    EXPECT_TRUE(menuItemEnabled(2, "OpenWith"));
    // The two menus are built differently: the second has three items, and the first one starts
    // with a save item whose shortcut is Ctrl+N.
    EXPECT_EQ(menu(2)->actions().size(), 3);
    EXPECT_EQ(menu(1)->actions().first()->text(), QStringLiteral("名前をつけて保存 (&N)"));
    EXPECT_EQ(menu(1)->actions().first()->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));

    // A selection made by the handlers shows in the list.
    intake.handlers->display().setSelected(1, 3);
    EXPECT_EQ(list->currentRow(), 3);

    // The page the user brings to the front is the page the list actions go by.
    window->showPage(window->TabSheet1);
    EXPECT_EQ(intake.handlers->display().currentPage(), MsgPage::Header);
    env.dialogs.clear();
    env.ctx.actions().execute(QStringLiteral("SavetoDisk"));
    EXPECT_TRUE(env.dialogs.shown.isEmpty()); // nothing to save from the header page
    window->showPage(window->TabSheet5);
    EXPECT_EQ(intake.handlers->display().currentPage(), MsgPage::Attachments2);
    env.ctx.actions().execute(QStringLiteral("SavetoDisk"));
    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.shown.first().options.fileName, QStringLiteral("inner.txt"));
}

// Rows are matched to parts by position, not by name, so each of the two image001.png rows and
// each nameless row saves the bytes of its own part.
TEST_F(IntakeWindow, AttachmentsOfTheSameNameEachGiveTheirOwnBytes)
{
    // Signatures often carry several "image001.png"; nameless parts are all listed as "ver.dat".
    const QByteArray m = test::crlf(
        "Subject: same\nFrom: a@example.jp\nContent-Type: multipart/mixed; boundary=b\n\n"
        "--b\nContent-Type: text/plain\n\nx\n"
        "--b\nContent-Type: image/png; name=image001.png\nContent-Disposition: attachment; filename=image001.png\n\nfirst\n"
        "--b\nContent-Type: image/png; name=image001.png\nContent-Disposition: attachment; filename=image001.png\n\nsecond\n"
        "--b\nContent-Type: application/octet-stream\n\nthird\n"
        "--b\nContent-Type: application/octet-stream\n\nfourth\n--b--\n");
    openThroughDialog({env.file(QStringLiteral("same.eml"), m)});
    ASSERT_EQ(window->ListView1->count(), 4);
    const QByteArray expected[] = {"first", "second", "third", "fourth"};
    for (int row = 0; row < 4; ++row) {
        window->ListView1->setCurrentRow(row);
        const QString chosen = QDir(env.dir.path()).filePath(QStringLiteral("saved%1").arg(row));
        // One save answer is scripted before each trigger, giving each row its own target file.
        env.dialogs.saveAnswers = {chosen};
        env.ctx.actions().get(QStringLiteral("SavetoDisk"))->trigger();
        // Trimmed, so the line break that ends each raw part body has no effect on the comparison.
        EXPECT_EQ(test::readAll(chosen).trimmed(), expected[row]) << row;
    }
}

TEST_F(IntakeWindow, HostileAttachmentNameIsListedSavedAndOpenedOnlyInsideTheWorkingFolder)
{
    const QString opened = QDir(env.dir.path()).filePath(QStringLiteral("opened.txt"));
    const QString opener = QDir(env.dir.path()).filePath(QStringLiteral("opener.sh"));
    // The opener script appends every path it is given as one line to opened.txt, so the test can
    // count the opens and check where each file lies.
    test::writeAll(opener, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(opened).toUtf8());
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The intake starts this program to open attachments; it is unset at the end so later tests do
    // not use it.
    qputenv("LARKSPUR_OPENER", opener.toUtf8());

    openThroughDialog({env.file(QStringLiteral("evil.eml"), mailWithAttachments({"../../evil.sh"}))});
    ASSERT_EQ(window->ListView1->count(), 1);
    // The listed name keeps only the last path part, while the content still comes from the part
    // whose name has the folder parts.
    EXPECT_EQ(window->ListView1->item(0)->text(), QStringLiteral("evil.sh")); // folder parts cut off
    window->ListView1->setCurrentRow(0);
    ASSERT_EQ(window->PageControl1->currentWidget(), window->TabSheet2);

    // Saved under the chosen name; the proposal holds no folder part.
    const QString chosen = QDir(env.dir.path()).filePath(QStringLiteral("chosen.sh"));
    env.dialogs.saveAnswers = {chosen};
    env.ctx.actions().get(QStringLiteral("SavetoDisk"))->trigger();
    ASSERT_FALSE(env.dialogs.shown.isEmpty());
    // The name proposed in the save dialog holds no slash, yet the bytes go to whatever path the
    // user picks.
    EXPECT_FALSE(env.dialogs.shown.last().options.fileName.contains(QLatin1Char('/')));
    EXPECT_EQ(test::readAll(chosen), QByteArray("content of ../../evil.sh"));

    // Opened (menu entry and double-click) from a file inside the working folder.
    env.ctx.actions().get(QStringLiteral("OpenWith"))->trigger();
    QListWidgetItem* item = window->ListView1->item(0);
    // Emitting the signal sets off the double-click handler without real mouse events.
    emit window->ListView1->itemDoubleClicked(item);
    const QStringList paths = QString::fromUtf8(test::readAll(opened)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(paths.size(), 2);
    for (const QString& p : paths) {
        // Each opened file sits right in the working folder and holds the part's bytes; the checks
        // below prove that no copy was written along the parent-folder path in the name.
        EXPECT_EQ(QFileInfo(p).absolutePath(), QFileInfo(env.ctx.workingFolder()).absoluteFilePath()) << qPrintable(p);
        EXPECT_EQ(test::readAll(p), QByteArray("content of ../../evil.sh")) << qPrintable(p);
    }
    for (const QString& outside : {QDir(env.dir.path()).filePath(QStringLiteral("evil.sh")),
                                   QDir(env.ctx.workingFolder()).filePath(QStringLiteral("../../evil.sh")),
                                   QDir(env.ctx.workingFolder()).filePath(QStringLiteral("../evil.sh"))})
        EXPECT_FALSE(QFileInfo::exists(outside)) << qPrintable(outside);

    // The next message empties the list and the opened file goes with it.
    openThroughDialog({mail(0)});
    EXPECT_FALSE(QFileInfo::exists(paths.first()));
    EXPECT_EQ(window->ListView1->count(), 0);
    EXPECT_FALSE(window->isTabVisible(window->TabSheet2));
    qunsetenv("LARKSPUR_OPENER");
}

// The plain alternative goes to the editor, the HTML alternative to the HTML tab, and the two
// attachments to the first list.
TEST_F(IntakeWindow, AnHtmlMessageShowsOnItsTabAndTheWindowsCloseRemovesTheBrowserFolder)
{
    const QByteArray m = test::crlf(
        "Subject: =?UTF-8?B?5Lya6K2w44Gu5Lu2?=\nFrom: a@example.jp\nContent-Type: multipart/mixed; boundary=m\n\n"
        "--m\nContent-Type: multipart/alternative; boundary=a\n\n"
        "--a\nContent-Type: text/plain; charset=utf-8\n\nテキスト\n"
        "--a\nContent-Type: text/html; charset=utf-8\n\n<p>ＨＴＭＬ本文</p>\n--a--\n"
        "--m\nContent-Type: application/pdf; name=a.pdf\nContent-Disposition: attachment; filename=a.pdf\n\n%PDF\n"
        "--m\nContent-Type: text/plain; name=b.txt\nContent-Disposition: attachment; filename=b.txt\n\nb\n--m--\n");
    openThroughDialog({env.file(QStringLiteral("h.eml"), m)});
    EXPECT_TRUE(window->isTabVisible(window->TabSheet4));
    EXPECT_TRUE(window->isTabVisible(window->TabSheet2));
    EXPECT_EQ(window->ListView1->count(), 2);
    EXPECT_EQ(window->Editor->toPlainText(), QStringLiteral("テキスト"));
    EXPECT_EQ(env.ctx.MDatType, 2);
    ui::HtmlView* html = intake.html;
    ASSERT_NE(html->view(), nullptr);
    // The web view is placed inside the EdgeBrowser1 widget, and zoom becomes available once HTML
    // is shown.
    EXPECT_TRUE(window->EdgeBrowser1->isAncestorOf(html->view()));
    EXPECT_TRUE(enabled("Zoom_IncMgn"));
    // The browser's data folder is made under the test folder next to the settings.
    const QString browserFolder = QDir(env.dir.path()).filePath(QStringLiteral("Larkspur.WebView2"));
    EXPECT_TRUE(QFileInfo(browserFolder).isDir());

    // Closing drops the view at once; the browser folder and the working folder are removed
    // afterwards, so the test waits before it checks that both are gone.
    window->close();
    EXPECT_EQ(html->view(), nullptr);
    platform::Delay(300);
    EXPECT_FALSE(QFileInfo::exists(browserFolder));
    EXPECT_FALSE(QFileInfo::exists(env.ctx.workingFolder()));
}

TEST_F(IntakeWindow, TheFirstHtmlMessageKeepsTheWindowsNativeSurface)
{
    // The web view needs a window whose surface it can render into; a window made without one
    // is made again when the first HTML message arrives (a black frame on the screen).
    QApplication::processEvents();
    QWindow* native = window->windowHandle();
    ASSERT_NE(native, nullptr);
    const WId id = window->winId();
    SurfaceWatch watch;
    // Watches the native window itself for surface destruction while the first HTML message is
    // loaded and its tab is brought forward.
    native->installEventFilter(&watch);
    EXPECT_NE(intake.html->view(), nullptr); // made hidden with the window
    const QByteArray m = test::crlf("Subject: h\nContent-Type: text/html; charset=utf-8\n\n<p>ＨＴＭＬ</p>\n");
    QSignalSpy loaded(intake.html, &ui::HtmlView::loaded);
    openThroughDialog({env.file(QStringLiteral("h.eml"), m)});
    ASSERT_TRUE(intake.html->ready());
    window->PageControl1->setCurrentWidget(window->TabSheet4);
    platform::Delay(500);
    // The same QWindow, the same id and no destroyed surface show that the window was never made
    // again for the web view.
    EXPECT_EQ(window->windowHandle(), native);
    EXPECT_EQ(window->winId(), id);
    EXPECT_EQ(watch.destroyed, 0);
    EXPECT_TRUE(intake.html->view()->isVisible());
}

TEST_F(IntakeWindow, AWindowDestroyedWithoutClosingTakesItsWebViewAlong)
{
    const QByteArray m = test::crlf("Subject: h\nContent-Type: text/html\n\n<p>x</p>\n");
    openThroughDialog({env.file(QStringLiteral("h.eml"), m)});
    ASSERT_NE(intake.html->view(), nullptr);
    // The test passes if the teardown ends without a crash.
    window.reset(); // the holder goes first, then the view's owner
    SUCCEED();
}

TEST_F(IntakeWindow, FilesUnpackedFromWinmailDatShowInTheSecondListAndOpenFromTheSecondFolder)
{
    // The unpacking test needs a sample from the corpus and is skipped when that sample is not
    // there.
    const QString sample = QDir(test::corpusDir()).filePath(QStringLiteral("tnef/poi_quick-winmail.dat"));
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "corpus sample missing";
    const QString opened = QDir(env.dir.path()).filePath(QStringLiteral("opened.txt"));
    const QString opener = QDir(env.dir.path()).filePath(QStringLiteral("opener.sh"));
    test::writeAll(opener, QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(opened).toUtf8());
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("LARKSPUR_OPENER", opener.toUtf8());

    // Only the headers go through test::crlf; the sample is added as one base64 line, with CR LF
    // line ends written by hand.
    const QByteArray m = test::crlf("Subject: tnef\nFrom: a@example.jp\nContent-Type: multipart/mixed; boundary=b\n\n"
                                    "--b\nContent-Type: text/plain\n\nsee attached\n"
                                    "--b\nContent-Type: application/ms-tnef; name=winmail.dat\n"
                                    "Content-Disposition: attachment; filename=winmail.dat\n"
                                    "Content-Transfer-Encoding: base64\n\n")
        + test::readAll(sample).toBase64() + "\r\n--b--\r\n";
    openThroughDialog({env.file(QStringLiteral("w.eml"), m)});
    // The files unpacked from winmail.dat fill the second list, whose tab shows and becomes
    // current.
    EXPECT_TRUE(window->isTabVisible(window->TabSheet5));
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet5);
    QListWidget* list = window->ListView2;
    QStringList captions;
    for (int i = 0; i < list->count(); ++i) {
        captions << list->item(i)->text();
        EXPECT_FALSE(list->item(i)->icon().isNull()) << i;
    }
    ASSERT_TRUE(captions.contains(QStringLiteral("quick.pdf"))) << qPrintable(captions.join(QLatin1Char(',')));

    // Cast because indexOf returns qsizetype while setCurrentRow takes int.
    list->setCurrentRow(int(captions.indexOf(QStringLiteral("quick.pdf"))));
    ASSERT_TRUE(menuItemEnabled(2, "OpenWith"));
    // Triggers the OpenWith item of the second list's menu, which should start the opener once
    // with the unpacked file.
    for (QAction* a : menu(2)->actions())
        if (a->objectName() == QLatin1String("OpenWith"))
            a->trigger();
    // Trimmed to drop the line break the script writes; the path must lie in the second-level
    // folder and not in the working folder.
    const QString path = QString::fromUtf8(test::readAll(opened)).trimmed();
    EXPECT_EQ(QFileInfo(path).absoluteFilePath(),
              QFileInfo(QDir(env.ctx.secondLevelFolder()).filePath(QStringLiteral("quick.pdf"))).absoluteFilePath());
    EXPECT_TRUE(test::readAll(path).startsWith("%PDF"));
    qunsetenv("LARKSPUR_OPENER");
}
