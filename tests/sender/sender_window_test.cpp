// The sender mode inside the whole main window: entering and leaving it (panels, tab, text
// view, backup and list modes), the recipient list buttons with their messages, the check
// marks by position after a restart, the files to attach, the placeholders, the font bar and
// caret display, and printing the body editor.
#include "Composition.h"

#include "platform/ScriptedDialogs.h"
#include "sender/SenderState.h"
#include "sender/ui/SenderUi.h"
#include "shell/AppContext.h"
#include "shell/ModeWord.h"
#include "shell/ui/FontBar.h"
#include "shell/ui/TFrmLarksp.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace lark;

namespace {

// Fixture that opens a whole main window on a temporary settings folder with scripted dialogs;
// calling closeWindow and then open on the same folder acts as a restart.
class SenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test here, since every later path depends on the folder.
        ASSERT_TRUE(dir.isValid());
        open();
    }
    void TearDown() override { closeWindow(); }

    void open()
    {
        // The dialogs are set before the window is built, so any message shown during startup goes
        // to the script.
        ctx = std::make_unique<shell::AppContext>();
        ctx->setDialogs(&dialogs);
        ctx->setProgramFolder(QCoreApplication::applicationDirPath());
        window = std::make_unique<shell::TFrmLarksp>(*ctx, shell::StartOptions{}, dir.path());
        // The sender view is looked up only after the subsystems are created; ASSERT in this void
        // helper returns from open alone, and gtest then marks the test as failed.
        app::createSubsystems(*window);
        window->resize(1000, 700);
        window->show();
        view = window->findChild<sender::ui::SenderView*>();
        ASSERT_TRUE(view);
    }
    // Closing writes the settings and the side files.
    void closeWindow()
    {
        // The close runs only while a window exists, so a test can call closeWindow itself and
        // TearDown can call it again afterwards.
        if (window)
            window->close();
        // The window is destroyed before the context it holds by reference.
        window.reset();
        ctx.reset();
    }
    sender::SenderState& state() { return sender::SenderState::of(*ctx); }
    void add(const QString& text)
    {
        // Goes through the entry box and the add button, so the trimming and duplicate checks of
        // the real handler run.
        view->Edit12->setText(text);
        view->Button18->click();
    }
    void clickRow(int row)
    {
        QListView* list = view->CheckListBox1;
        // The row's rectangle comes from the state's recipient list model index, so rows follow
        // the list's own order.
        const QRect r = list->visualRect(state().recipients.index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center() + QPoint(20, 0));
    }

    // Declared before the dialogs, the context and the window, so it is destroyed after all of
    // them.
    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<shell::AppContext> ctx;
    std::unique_ptr<shell::TFrmLarksp> window;
    sender::ui::SenderView* view = nullptr;
};

} // namespace

TEST_F(SenderWindowTest, ModeShowsItsPanelsAndLeavesTheOtherModes)
{
    shell::ActionList& a = ctx->actions();
    // The list open and the backup tab shown before.
    a.execute(QStringLiteral("DBConnect"));
    ASSERT_TRUE(shell::hasMode(ctx->pmode, shell::kModeListOpen));
    a.check(QStringLiteral("DBBackup"), true);
    window->Panel15->show();
    window->setTabVisible(window->TabSheet7, true);
    // A status text set beforehand shows that entering the mode clears status fields 0 and 2.
    ctx->setStatus(0, QStringLiteral("x"));

    // MLSender toggles: the first run enters the mode, the next one leaves it.
    a.execute(QStringLiteral("MLSender"));
    EXPECT_TRUE(a.checked(QStringLiteral("MLSender")));
    EXPECT_TRUE(window->Panel17->isVisible());
    EXPECT_TRUE(window->isTabVisible(window->TabSheet8));
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet8);
    EXPECT_FALSE(window->Editor->isVisible());
    EXPECT_FALSE(a.checked(QStringLiteral("DBBackup")));
    EXPECT_FALSE(window->Panel15->isVisible());
    EXPECT_FALSE(window->isTabVisible(window->TabSheet7));
    EXPECT_FALSE(shell::hasMode(ctx->pmode, shell::kModeListOpen));
    EXPECT_FALSE(a.checked(QStringLiteral("DBConnect")));
    EXPECT_EQ(ctx->status(0), QString());
    EXPECT_EQ(ctx->status(2), QString());
    EXPECT_EQ(view->PageControl2->tabText(0), QStringLiteral("メーラー送信"));
    EXPECT_EQ(view->PageControl2->tabText(1), QStringLiteral("ダイレクト送信"));

    // Leaving the mode hides its panel and tab and shows the message text view again.
    a.execute(QStringLiteral("MLSender"));
    EXPECT_FALSE(a.checked(QStringLiteral("MLSender")));
    EXPECT_FALSE(window->Panel17->isVisible());
    EXPECT_FALSE(window->isTabVisible(window->TabSheet8));
    EXPECT_TRUE(window->Editor->isVisible());

    // Connecting leaves the sender mode too.
    a.execute(QStringLiteral("MLSender"));
    a.execute(QStringLiteral("DBConnect"));
    EXPECT_FALSE(a.checked(QStringLiteral("MLSender")));
    EXPECT_FALSE(window->Panel17->isVisible());
    EXPECT_TRUE(window->Editor->isVisible());
}

// The sender mode and the backup tab each leave the other; the message text view shows only
// when neither is on, and the font bar follows the body editor only in the sender mode.
TEST_F(SenderWindowTest, SenderModeAndBackupTabLeaveEachOther)
{
    shell::ActionList& a = ctx->actions();
    a.execute(QStringLiteral("MLSender"));
    // Turning on backup while the sender mode is on switches the sender mode off.
    a.execute(QStringLiteral("DBBackup"));
    EXPECT_TRUE(a.checked(QStringLiteral("DBBackup")));
    EXPECT_FALSE(a.checked(QStringLiteral("MLSender")));
    EXPECT_FALSE(window->Panel17->isVisible());
    EXPECT_FALSE(window->isTabVisible(window->TabSheet8));
    EXPECT_TRUE(window->Panel15->isVisible());
    EXPECT_TRUE(window->isTabVisible(window->TabSheet7));
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet7);
    EXPECT_FALSE(window->Editor->isVisible());
    // Outside the sender mode the font bar targets the message text view, even while that view is
    // hidden.
    EXPECT_EQ(window->fontBar()->editorInUse(), window->Editor);

    a.execute(QStringLiteral("MLSender"));
    EXPECT_TRUE(a.checked(QStringLiteral("MLSender")));
    EXPECT_FALSE(a.checked(QStringLiteral("DBBackup")));
    EXPECT_FALSE(window->Panel15->isVisible());
    EXPECT_FALSE(window->isTabVisible(window->TabSheet7));
    EXPECT_TRUE(window->Panel17->isVisible());
    EXPECT_TRUE(window->isTabVisible(window->TabSheet8));
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet8);
    EXPECT_FALSE(window->Editor->isVisible());
    EXPECT_EQ(window->fontBar()->editorInUse(), view->MEditor);

    // Off, then backup on, then backup off: the text view hides only while one of the two is on.
    a.execute(QStringLiteral("MLSender"));
    EXPECT_TRUE(window->Editor->isVisible());
    a.execute(QStringLiteral("DBBackup"));
    EXPECT_FALSE(window->Editor->isVisible());
    a.execute(QStringLiteral("DBBackup"));
    EXPECT_FALSE(a.checked(QStringLiteral("DBBackup")));
    EXPECT_FALSE(window->Panel15->isVisible());
    EXPECT_TRUE(window->Editor->isVisible());
}

TEST_F(SenderWindowTest, ListButtonsAndTheirMessages)
{
    ctx->actions().execute(QStringLiteral("MLSender"));
    // The add button is disabled while the entry box is empty.
    EXPECT_FALSE(view->Button18->isEnabled());
    // Typing in the sender address box updates the state at once.
    view->Edit13->setText(QStringLiteral("\"Me\" <me@example.jp>"));
    EXPECT_EQ(state().My_MailAddressStr, QStringLiteral("\"Me\" <me@example.jp>"));

    // Leading and trailing spaces are trimmed before the entry is stored.
    add(QStringLiteral("  a <a@example.jp>  "));
    EXPECT_TRUE(view->Button18->isEnabled());
    add(QStringLiteral("a <a@example.jp>")); // the same entry again
    add(QStringLiteral("a <a@example.jp>>J")); // another symbol: another entry
    // A lone full-width space counts as empty and adds nothing.
    add(QStringLiteral("　"));
    // The sender's own address can be added; it goes to the end of the list.
    add(QStringLiteral("\"Me\" <me@example.jp>"));
    EXPECT_EQ(state().recipients.entries(),
              (QStringList{"a <a@example.jp>", "a <a@example.jp>>J", "\"Me\" <me@example.jp>"}));

    // Selecting copies the entry and sets Up/Down; the sender's own entry cannot go.
    clickRow(2);
    EXPECT_EQ(view->Edit12->text(), QStringLiteral("\"Me\" <me@example.jp>"));
    // Row 2 is the last row, so Up is enabled and Down is disabled.
    EXPECT_TRUE(view->Button6->isEnabled());
    EXPECT_FALSE(view->Button8->isEnabled());
    // The delete button is enabled by hand, so the refusal comes from the delete handler; the list
    // keeps all three entries and the button stays enabled.
    view->Button4->setEnabled(true);
    view->Button4->click();
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("My MailAddressは削除できません"));
    EXPECT_EQ(state().recipients.count(), 3);
    EXPECT_TRUE(view->Button4->isEnabled());

    // The moved entry stays selected, going from row 2 to row 1 and then row 0; at the top Up
    // turns off and Down turns on.
    view->Button6->click(); // up
    EXPECT_EQ(state().recipients.entry(1), QStringLiteral("\"Me\" <me@example.jp>"));
    EXPECT_EQ(view->selectedRow(), 1);
    view->Button6->click();
    EXPECT_EQ(view->selectedRow(), 0);
    EXPECT_FALSE(view->Button6->isEnabled());
    EXPECT_TRUE(view->Button8->isEnabled());
    // The list is now Me, a, a>J, so row 1 is the plain "a" entry that gets deleted.
    clickRow(1);
    view->Button4->click();
    EXPECT_EQ(state().recipients.entries(), (QStringList{"\"Me\" <me@example.jp>", "a <a@example.jp>>J"}));

    // Check all / uncheck all (an empty list at start had nothing unchecked: "全解除").
    EXPECT_EQ(view->Button17->text(), QStringLiteral("全解除"));
    // Each click flips every flag and then the caption.
    view->Button17->click();
    EXPECT_EQ(state().recipients.flags(), (QList<bool>{false, false}));
    EXPECT_EQ(view->Button17->text(), QStringLiteral("全選択"));
    view->Button17->click();
    EXPECT_EQ(state().recipients.flags(), (QList<bool>{true, true}));
    EXPECT_EQ(view->Button17->text(), QStringLiteral("全解除"));

    // Load: a Shift_JIS file is refused and the list stays; a UTF-8 file replaces it.
    const QString sjis = dir.filePath(QStringLiteral("sjis.txt"));
    test::writeAll(sjis, "\x8e\x52\x93\x63 <y@example.jp>\r\n");
    // The dialog record is cleared so texts() holds only the messages of this load.
    dialogs.clear();
    dialogs.openAnswers << platform::FileDialogResult{{sjis}, 1};
    view->Button14->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("utf-8文字コードセットで保存してください")});
    EXPECT_EQ(state().recipients.count(), 2);
    // Loading uses a multi-file open dialog whose first filter is *.txt.
    EXPECT_EQ(dialogs.shown.first().kind, platform::ScriptedDialogs::Kind::OpenFiles);
    EXPECT_EQ(dialogs.shown.first().options.filters.value(0).pattern, QStringLiteral("*.txt"));
    const QString utf8 = dir.filePath(QStringLiteral("list.txt"));
    // The BOM is dropped, and the file replaces the whole list, including the sender's own entry.
    test::writeAll(utf8, "\xEF\xBB\xBF山田 <y@example.jp>\r\nz@example.jp\r\n");
    dialogs.openAnswers << platform::FileDialogResult{{utf8}, 1};
    view->Button14->click();
    EXPECT_EQ(state().recipients.entries(), (QStringList{"山田 <y@example.jp>", "z@example.jp"}));
    // LData_Path takes the folder of the loaded file.
    EXPECT_EQ(state().LData_Path, dir.path());

    // Clear: No keeps the list, Yes keeps only the sender's own entry.
    dialogs.clear();
    // The first clear is answered No, the second Yes.
    dialogs.confirmAnswers << platform::Answer::No << platform::Answer::Yes;
    view->Button3->click();
    EXPECT_EQ(state().recipients.count(), 2);
    view->Button3->click();
    EXPECT_EQ(dialogs.texts().value(0),
              QStringLiteral("※（My MailAddress）を除く全てのリストを削除します。\r\n処理を行いますか？"));
    EXPECT_EQ(state().recipients.entries(), QStringList{"\"Me\" <me@example.jp>"});
    // With the sender box empty, nothing is kept, so the next clear empties the list.
    view->Edit13->clear();
    dialogs.confirmAnswers << platform::Answer::Yes;
    view->Button3->click();
    EXPECT_EQ(state().recipients.count(), 0);
}

TEST_F(SenderWindowTest, ChecksAndFieldsComeBackAfterARestart)
{
    ctx->actions().execute(QStringLiteral("MLSender"));
    // Checking rows 0 and 2 leaves row 1 unchecked, so after the restart the caption is "全選択".
    for (const char* e : {"a@example.jp", "b@example.jp", "c@example.jp"})
        add(QString::fromLatin1(e));
    state().recipients.setChecked(0, true);
    state().recipients.setChecked(2, true);
    view->Edit15->setText(QStringLiteral("送信者"));
    view->Edit14->setText(QStringLiteral("件名～"));
    view->MEditor->setPlainText(QStringLiteral("[$ToName] 様"));
    // The selected tab is also restored after the restart.
    view->PageControl2->setCurrentIndex(1);
    closeWindow();

    // Closing has written the list side file with a BOM and CR LF.
    EXPECT_TRUE(test::readAll(dir.filePath(QStringLiteral("$MailAddressList.txt"))).startsWith("\xEF\xBB\xBF" "a@example.jp\r\n"));
    // A new context and window on the same folder load the saved state.
    open();
    EXPECT_EQ(state().recipients.flags(), (QList<bool>{true, false, true}));
    EXPECT_EQ(view->Button17->text(), QStringLiteral("全選択"));
    EXPECT_EQ(view->Edit15->text(), QStringLiteral("送信者"));
    EXPECT_EQ(view->Edit14->text(), QStringLiteral("件名～"));
    EXPECT_EQ(view->MEditor->toPlainText(), QStringLiteral("[$ToName] 様"));
    EXPECT_EQ(view->PageControl2->currentIndex(), 1);
}

TEST_F(SenderWindowTest, FilesToAttachKeepTheirOwnPaths)
{
    ctx->actions().execute(QStringLiteral("MLSender"));
    QDir(dir.path()).mkpath(QStringLiteral("one"));
    QDir(dir.path()).mkpath(QStringLiteral("two"));
    const QString a = dir.filePath(QStringLiteral("one/report.pdf"));
    const QString b = dir.filePath(QStringLiteral("two/report.pdf"));
    test::writeAll(a, "%PDF-1 a");
    test::writeAll(b, "%PDF-1 b");
    // Two answers feed two clicks: files with the same name in two folders.
    dialogs.openAnswers << platform::FileDialogResult{{a}, 1} << platform::FileDialogResult{{b}, 1};
    view->Button21->click();
    view->Button21->click();
    // Both files are kept even though their names match; the row shows the name, and UserRole
    // holds the MIME type.
    ASSERT_EQ(view->ListView3->count(), 2);
    EXPECT_EQ(view->ListView3->item(0)->text(), QStringLiteral("report.pdf"));
    EXPECT_EQ(view->ListView3->item(0)->data(Qt::UserRole).toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(state().attachments.paths(), (QStringList{a, b}));
    EXPECT_EQ(state().attachments.nameList().value(0), "\"report.pdf\",\"" + b + "\"");

    // Selecting row 0 and deleting it removes the first path, leaving the other one; UserRole + 1
    // of the remaining row holds its full path.
    view->ListView3->item(0)->setSelected(true);
    view->Button25->click();
    EXPECT_EQ(state().attachments.paths(), QStringList{b});
    EXPECT_EQ(state().attachments.nameList(), QStringList{"\"report.pdf\",\"" + b + "\""});
    EXPECT_EQ(view->ListView3->item(0)->data(Qt::UserRole + 1).toString(), b);
}

TEST_F(SenderWindowTest, EditorPlaceholdersFontBarCaretAndPrint)
{
    shell::ActionList& a = ctx->actions();
    a.execute(QStringLiteral("MLSender"));
    QTextEdit* ed = view->MEditor;
    ed->setPlainText(QStringLiteral("一行目\nABCDEF"));
    QTextCursor c(ed->document());
    // The anchor at 5 and the position at 7 select "BC", because 一行目 and the newline take
    // positions 0 to 3; InsertC1 replaces the selection with the placeholder padded by a space on
    // each side.
    c.setPosition(5); // "AB|CDEF" on line 2
    c.setPosition(7, QTextCursor::KeepAnchor);
    ed->setTextCursor(c);
    a.execute(QStringLiteral("InsertC1"));
    EXPECT_EQ(ed->toPlainText(), QStringLiteral("一行目\nA [$ToName] DEF"));
    // InsertC3 inserts at the caret after the first placeholder, again padded, which leaves two
    // spaces between them.
    a.execute(QStringLiteral("InsertC3"));
    EXPECT_EQ(ed->toPlainText(), QStringLiteral("一行目\nA [$ToName]  [$FrmAddress] DEF"));

    // The size box formats the editor's selection while the mode is on.
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    ed->setTextCursor(c);
    window->JvComboFntSize->setCurrentText(QStringLiteral("14"));
    // textActivated is emitted only on a user choice, so the test emits it itself after setting
    // the text.
    emit window->JvComboFntSize->textActivated(QStringLiteral("14"));
    EXPECT_EQ(ed->document()->begin().begin().fragment().charFormat().fontPointSize(), 14);
    // Only the selected first line gets 14 points.
    EXPECT_NE(ed->document()->lastBlock().begin().fragment().charFormat().fontPointSize(), 14);

    // The caret display follows the editor once it has been entered.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(ed, &in);
    QTextCursor d(ed->document());
    d.setPosition(6);
    ed->setTextCursor(d);
    EXPECT_EQ(ctx->status(0), QStringLiteral("Line:   2 Col:   3"));

    // Printing prints the body editor: many lines give several pages.
    QString lines;
    // Three hundred lines are more than one page holds.
    for (int i = 0; i < 300; ++i)
        lines += QStringLiteral("行 %1\n").arg(i);
    ed->setPlainText(lines);
    // The message view is emptied so that printed pages can come only from the body editor.
    window->Editor->clear();
    const QString pdf = dir.filePath(QStringLiteral("body.pdf"));
    // The print dialog hook sends output to a PDF file and returns true, as if the dialog had been
    // confirmed.
    window->printDialog = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    };
    a.execute(QStringLiteral("EditorPrint"));
    const QByteArray data = test::readAll(pdf);
    ASSERT_TRUE(data.startsWith("%PDF"));
    // The three separators count page objects but not "/Type /Pages"; more than one page is
    // expected.
    EXPECT_GT(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "), 1);
}

// One font bar: in the sender mode it formats the body editor's selection and leaves the
// message text view alone; the caret display follows the body editor; back in the normal mode
// the bar formats the text view again.
TEST_F(SenderWindowTest, FontBarFormatsTheBodyEditorInTheSenderMode)
{
    shell::ActionList& a = ctx->actions();
    shell::TFontBar* bar = window->fontBar();
    window->Editor->setPlainText(QStringLiteral("message text\nsecond line"));
    QTextCursor e(window->Editor->document());
    e.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    window->Editor->setTextCursor(e); // a selection the bar must not touch in the sender mode
    const QString viewHtml = window->Editor->document()->toHtml();
    const QFont viewFont = window->Editor->document()->defaultFont();
    // The text view's HTML, font and colour are captured before entering the mode, to show later
    // that they did not change.
    const QColor viewColour = bar->viewColour();

    a.execute(QStringLiteral("MLSender"));
    QTextEdit* ed = view->MEditor;
    ASSERT_EQ(bar->editorInUse(), ed);
    // The window is made active and the editor focused, so the test can check later that focus
    // returns to the editor.
    QApplication::setActiveWindow(window.get());
    ed->setFocus();
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(ed, &in); // offscreen windows may not get it themselves
    ed->setPlainText(QStringLiteral("一行目\nABCDEF"));
    QTextCursor c(ed->document());
    c.setPosition(0);
    c.setPosition(3, QTextCursor::KeepAnchor);
    ed->setTextCursor(c);
    EXPECT_EQ(ctx->status(0), QStringLiteral("Line:   1 Col:   1"));

    // Changing each box's current index is enough to format the selection here.
    window->JvComboFntSize->setCurrentIndex(window->JvComboFntSize->findText(QStringLiteral("18")));
    window->ColorBox1->setCurrentIndex(window->ColorBox1->findText(QStringLiteral("Red")));
    // The last family in the font box is chosen, and its name is compared with what the selection
    // gets.
    const QString family = window->JvComboFnt->itemText(window->JvComboFnt->count() - 1);
    window->JvComboFnt->setCurrentFont(QFont(family));
    const QTextCharFormat f = ed->document()->begin().begin().fragment().charFormat();
    EXPECT_EQ(f.fontPointSize(), 18);
    EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), window->JvComboFnt->currentFont().family());
    EXPECT_NE(ed->document()->lastBlock().begin().fragment().charFormat().fontPointSize(), 18);
    EXPECT_EQ(window->focusWidget(), ed) << "the focus goes back to the body editor";
    // The message text view keeps its text attributes, default font and colour.
    EXPECT_EQ(window->Editor->document()->toHtml(), viewHtml);
    EXPECT_EQ(window->Editor->document()->defaultFont(), viewFont);
    EXPECT_EQ(bar->viewColour(), viewColour);

    // The boxes and the caret display follow the body editor, not the hidden text view.
    QTextCursor d(ed->document());
    d.setPosition(8);
    ed->setTextCursor(d);
    EXPECT_EQ(ctx->status(0), QStringLiteral("Line:   2 Col:   5"));
    EXPECT_EQ(window->JvComboFntSize->currentText(), QStringLiteral("9"));
    QTextCursor v(window->Editor->document()->lastBlock());
    window->Editor->setTextCursor(v);
    // Moving the caret in the hidden text view changes neither the status nor the boxes.
    EXPECT_EQ(ctx->status(0), QStringLiteral("Line:   2 Col:   5"));
    d.setPosition(1);
    ed->setTextCursor(d);
    // Position 1 lies inside the 18-point run, so the box shows 18 and the column is 2.
    EXPECT_EQ(window->JvComboFntSize->currentText(), QStringLiteral("18"));
    EXPECT_EQ(ctx->status(0), QStringLiteral("Line:   1 Col:   2"));
    EXPECT_EQ(window->Editor->document()->toHtml(), viewHtml) << "filling the boxes formats nothing";

    // Leaving the editor keeps the chosen colour as the typing colour.
    ed->moveCursor(QTextCursor::End);
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(ed, &out);
    EXPECT_EQ(ed->currentCharFormat().foreground().color(), QColor(Qt::red));

    // Normal mode again: the bar formats the message text view.
    a.execute(QStringLiteral("MLSender"));
    // The bar has switched back to the text view, so size 24 applies to its first-word selection
    // while the body's HTML stays the same.
    ASSERT_EQ(bar->editorInUse(), window->Editor);
    window->Editor->setTextCursor(e);
    const QString body = ed->document()->toHtml();
    window->JvComboFntSize->setCurrentIndex(window->JvComboFntSize->findText(QStringLiteral("24")));
    EXPECT_EQ(window->Editor->textCursor().charFormat().fontPointSize(), 24);
    EXPECT_EQ(ed->document()->toHtml(), body);
}

TEST_F(SenderWindowTest, ButtonsGiveWayAsPanelsNarrow)
{
    ctx->actions().execute(QStringLiteral("MLSender"));
    // Each width in the table is multiplied by this factor before layout, so the thresholds are
    // given in unscaled units.
    const double f = ctx->CFunc();
    struct Width {
        int width;
        QList<bool> shown; // Del, Up, Down, 読込, 保存, クリア
    };
    // Each narrower width hides one more button, in the order of the comment above, until all six
    // are hidden at 299; Button17 and Button27 always stay visible.
    const Width widths[] = {{600, {true, true, true, true, true, true}},  {559, {false, true, true, true, true, true}},
                            {529, {false, false, true, true, true, true}}, {459, {false, false, false, true, true, true}},
                            {399, {false, false, false, false, true, true}}, {349, {false, false, false, false, false, true}},
                            {299, {false, false, false, false, false, false}}};
    for (const Width& w : widths) {
        SCOPED_TRACE(w.width);
        view->layoutAddressPanel(int(w.width * f));
        QList<bool> shown;
        for (QPushButton* b : {view->Button4, view->Button6, view->Button8, view->Button14, view->Button15, view->Button3})
            shown << !b->isHidden();
        EXPECT_EQ(shown, w.shown);
        EXPECT_FALSE(view->Button17->isHidden());
        EXPECT_FALSE(view->Button27->isHidden());
    }
    // At 189 the add button hides and the delete button stays; at 139 both are hidden.
    view->layoutAttachmentHeader(int(189 * f));
    EXPECT_TRUE(view->Button21->isHidden());
    EXPECT_FALSE(view->Button25->isHidden());
    view->layoutAttachmentHeader(int(139 * f));
    EXPECT_TRUE(view->Button25->isHidden());

    // At 230 only Button22 hides; at 100 Button24 hides too; at 300 Button22 comes back, and the
    // panel height is 98 scaled units.
    view->layoutHeaderPanel(int(230 * f));
    EXPECT_TRUE(view->Button22->isHidden());
    EXPECT_FALSE(view->Button23->isHidden());
    view->layoutHeaderPanel(int(150 * f)); // left as they are
    EXPECT_TRUE(view->Button22->isHidden());
    EXPECT_FALSE(view->Button24->isHidden());
    view->layoutHeaderPanel(int(100 * f));
    EXPECT_TRUE(view->Button24->isHidden());
    view->layoutHeaderPanel(int(300 * f));
    EXPECT_FALSE(view->Button22->isHidden());
    EXPECT_EQ(view->Panel18->height(), int(98 * f));
}

TEST_F(SenderWindowTest, DroppedFilesAndEditingWithTheDesktopProgram)
{
    const QString file = dir.filePath(QStringLiteral("note.txt"));
    test::writeAll(file, "x");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    // Sends a drag enter and then a drop to Panel22, lets queued events run, and reports whether
    // the enter was accepted.
    auto drop = [&] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->Panel22, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->Panel22, &dropped);
        QCoreApplication::processEvents();
        return enter.isAccepted();
    };
    ctx->actions().execute(QStringLiteral("MLSender"));
    EXPECT_TRUE(drop());
    EXPECT_EQ(state().attachments.paths(), QStringList{file});

    // The desktop's program (a script here) edits the side file; the list and body come back.
    const QString opener = dir.filePath(QStringLiteral("opener.sh"));
    // The script picks its action by file extension: it appends an address to the list file and
    // overwrites the RTF body.
    test::writeAll(opener, "#!/bin/sh\ncase \"$1\" in\n"
                           "*.txt) printf 'new@example.jp\\r\\n' >> \"$1\" ;;\n"
                           "*.rtf) printf '{\\\\rtf1 edited\\\\par}' > \"$1\" ;;\nesac\n");
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The variable points the opener at the script; it is unset after both edits so later tests do
    // not use it.
    qputenv("LARKSPUR_OPENER", opener.toLocal8Bit());
    add(QStringLiteral("a@example.jp"));
    state().recipients.setChecked(0, true);
    // The list is reopened from the edited file, so it gains the new entry and every flag comes
    // back false.
    view->Button27->click();
    view->MEditor->setPlainText(QStringLiteral("before"));
    // Editing the body replaces the editor text with the script's RTF content, and the button is
    // enabled again afterwards.
    view->Button26->click();
    qunsetenv("LARKSPUR_OPENER");
    EXPECT_EQ(state().recipients.entries(), (QStringList{"a@example.jp", "new@example.jp"}));
    EXPECT_EQ(state().recipients.flags(), (QList<bool>{false, false}));
    EXPECT_EQ(view->Button17->text(), QStringLiteral("全選択"));
    EXPECT_EQ(view->MEditor->toPlainText(), QStringLiteral("edited"));
    EXPECT_TRUE(view->Button26->isEnabled());
    // No message is expected during the whole run; on failure the collected texts are printed.
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(SenderWindowTest, TemplateFileButtons)
{
    ctx->actions().execute(QStringLiteral("MLSender"));
    QTextEdit* ed = view->MEditor;
    ed->setPlainText(QStringLiteral("[$ToName] 様\nご案内"));
    QTextCursor c(ed->document());
    c.setPosition(0);
    // Positions 0 to 9 cover the nine characters of "[$ToName]", which are made bold.
    c.setPosition(9, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);

    QDir(dir.path()).mkpath(QStringLiteral("templates"));
    const QString file = dir.filePath(QStringLiteral("templates/body.rtf"));
    // One save answer: the dialog defaults to the rtf suffix and starts in the settings folder,
    // and LData_Path then takes the template's folder.
    dialogs.saveAnswers << file;
    view->Button23->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].options.defaultSuffix, QStringLiteral("rtf"));
    EXPECT_EQ(dialogs.shown[0].options.initialFolder, dir.path()) << "the settings folder when none was used";
    EXPECT_EQ(state().LData_Path, dir.filePath(QStringLiteral("templates")));

    // Clear asks first; No keeps the text.
    dialogs.clear();
    // The first clear is answered No and keeps the text; the second is answered Yes and empties
    // the editor.
    dialogs.confirmAnswers << platform::Answer::No << platform::Answer::Yes;
    view->Button24->click();
    EXPECT_FALSE(ed->document()->isEmpty());
    view->Button24->click();
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("メッセージの内容を削除します。\r\n処理を行いますか？"));
    EXPECT_TRUE(ed->document()->isEmpty());

    dialogs.clear();
    // The open dialog starts in the remembered folder, and the loaded file restores both the text
    // and the bold run.
    dialogs.openAnswers << platform::FileDialogResult{{file}, 1};
    view->Button22->click();
    EXPECT_EQ(dialogs.shown.value(0).options.initialFolder, dir.filePath(QStringLiteral("templates")));
    EXPECT_EQ(ed->toPlainText(), QStringLiteral("[$ToName] 様\nご案内"));
    EXPECT_EQ(ed->document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(view->Button22->isEnabled());
}
