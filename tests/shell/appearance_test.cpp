// Styles, the font bar and the caret display, the zoom steps and the version dialog of the main
// window, with the window built as the program builds it.
#include "Composition.h"

#include "intake/HtmlPage.h"
#include "intake/MessageDisplay.h"
#include "platform/IniStore.h"
#include "platform/ScriptedDialogs.h"
#include "shell/AppContext.h"
#include "shell/ThemeChoice.h"
#include "shell/ui/FontBar.h"
#include "shell/ui/StyleManager.h"
#include "shell/ui/TAboutBox.h"
#include "shell/ui/TFrmLarksp.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFocusEvent>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace lark;
using namespace lark::shell;

namespace {

// Each test gets its own temporary folder, which holds the ini file the window reads and writes.
class AppearanceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString iniPath() const { return QDir(dir.path()).filePath("Larkspur.ini"); }

    // Members are destroyed in reverse order, so the window goes first, then the dialogs, then the
    // context. The window was built with a reference to the context.
    struct Run {
        std::unique_ptr<AppContext> ctx;
        std::unique_ptr<platform::ScriptedDialogs> dialogs;
        std::unique_ptr<TFrmLarksp> window;
    };

    // Starts as the program does: the splash selects the saved style, then the window.
    Run open()
    {
        // The load status is discarded. The theme read below falls back to 0 when the key is
        // missing.
        platform::IniStore ini(iniPath());
        (void)ini.load();
        // The style is chosen from the saved theme before the window exists, as at program start.
        selectStartStyle({}, ini.readInteger("Condition", "Theme", 0));
        Run r;
        r.ctx = std::make_unique<AppContext>();
        r.dialogs = std::make_unique<platform::ScriptedDialogs>();
        r.ctx->setDialogs(r.dialogs.get());
        r.ctx->setProgramFolder(QCoreApplication::applicationDirPath());
        r.window = std::make_unique<TFrmLarksp>(*r.ctx, StartOptions{}, dir.path());
        lark::app::createSubsystems(*r.window);
        r.window->resize(1200, 700); // room for the whole font bar: what is hidden is hidden by the rules
        r.window->show();
        // Lets the show and layout events run before the test looks at the widgets.
        QApplication::processEvents();
        return r;
    }

    void writeIni(const QString& text) { test::writeAll(iniPath(), text.toUtf8()); }
    // Missing keys read as -1, so a value that was never written is not mistaken for 0.
    int savedInt(const char* section, const char* key)
    {
        platform::IniStore ini(iniPath());
        EXPECT_TRUE(ini.load().ok());
        return ini.readInteger(QString::fromLatin1(section), QString::fromLatin1(key), -1);
    }

    // The style is application-wide, so it is set back to 0 for the next test.
    void TearDown() override { selectStartStyle({}, 0); }
};

QColor textColour(QTextEdit* e)
{
    return e->palette().color(QPalette::Text);
}

} // namespace

TEST_F(AppearanceTest, ThemeActionsAskRestartOrLeaveTheStyle)
{
    // 4210752 is 0x404040, a dark grey with 64 in every channel.
    writeIni(QStringLiteral("[Condition]\nTheme=2\nFontColor=4210752\n"));
    {
        Run r = open();
        EXPECT_EQ(currentStyleName(), QStringLiteral("Windows11 Modern Dark"));
        EXPECT_TRUE(r.ctx->actions().checked("Theme2"));
        // The colour box is hidden under the dark style.
        EXPECT_FALSE(r.window->ColorBox1->isVisibleTo(r.window.get()));
        // The dark style keeps its own text colour: a saved dark grey would not be readable.
        EXPECT_EQ(textColour(r.window->Editor), QApplication::palette().color(QPalette::Text));

        // The style in force: nothing asked, nothing changed.
        r.ctx->actions().execute("Theme2");
        EXPECT_TRUE(r.dialogs->shown.isEmpty());
        EXPECT_TRUE(r.ctx->actions().checked("Theme2"));
        EXPECT_TRUE(r.window->isVisible());

        // "ライト" answered No: the style stays, "ライト" is unchecked.
        r.dialogs->confirmAnswers = {platform::Answer::No};
        r.ctx->actions().execute("Theme1");
        ASSERT_EQ(r.dialogs->shown.size(), 1);
        // The restart question is asked with Yes as the default button.
        EXPECT_EQ(r.dialogs->shown[0].text, kThemeRestartQuestion);
        EXPECT_EQ(r.dialogs->shown[0].defaultButton, platform::Answer::Yes);
        // Answering No leaves the style number at 2, and only Theme2 stays checked.
        EXPECT_EQ(r.ctx->StyleNum, 2);
        EXPECT_FALSE(r.ctx->actions().checked("Theme1"));
        EXPECT_TRUE(r.ctx->actions().checked("Theme2"));
        EXPECT_FALSE(r.ctx->restartAfterClose);
        EXPECT_TRUE(r.window->isVisible());

        // "クラシック" answered Yes: the window closes, writing Theme 4 and black text.
        r.dialogs->confirmAnswers = {platform::Answer::Yes};
        r.ctx->actions().execute("Theme4");
        // Answering Yes marks a restart and closes the window. Closing writes theme 4 and a text
        // colour of 0, which is black.
        EXPECT_TRUE(r.ctx->restartAfterClose);
        EXPECT_FALSE(r.window->isVisible());
        EXPECT_EQ(savedInt("Condition", "Theme"), 4);
        EXPECT_EQ(savedInt("Condition", "FontColor"), 0);
    }
    Run again = open(); // what the restarted program shows
    EXPECT_EQ(currentStyleName(), QStringLiteral("Windows10"));
    EXPECT_EQ(again.ctx->StyleNum, 4);
    EXPECT_TRUE(again.ctx->actions().checked("Theme4"));
    EXPECT_FALSE(again.window->ColorBox1->isVisibleTo(again.window.get()));
    // Under Theme 4 the colour box is both hidden and disabled.
    EXPECT_FALSE(again.window->ColorBox1->isEnabled());
    EXPECT_EQ(textColour(again.window->Editor), QColor(Qt::black));
}

TEST_F(AppearanceTest, FontBarFormatsTheSelectionAndTheCaretDisplayFollows)
{
    writeIni(QStringLiteral("[Condition]\nTheme=0\nFontColor=4210752\nFontSize=10\n"));
    {
        Run r = open();
        TFrmLarksp& w = *r.window;
        EXPECT_TRUE(w.ColorBox1->isVisibleTo(&w));
        EXPECT_TRUE(w.ColorBox1->isEnabled());
        EXPECT_EQ(textColour(w.Editor), QColor(0x40, 0x40, 0x40));
        EXPECT_EQ(w.JvComboFntSize->currentText(), QStringLiteral("10"));
        // The box keeps the colour as an integer in its item data, and colourFromValue turns it
        // back into a QColor.
        EXPECT_EQ(colourFromValue(w.ColorBox1->currentData().toInt()), QColor(0x40, 0x40, 0x40));

        w.Editor->setPlainText(QStringLiteral("first line\nsecond line of text\nthird"));
        QApplication::setActiveWindow(&w);
        w.Editor->setFocus();
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(w.Editor, &in); // offscreen windows may not get it themselves
        // The focus-in event switches the font bar into its editing state.
        EXPECT_TRUE(w.fontBar()->EditorEnterOn);

        // Select "second" on line 2: the caret display shows where the selection starts.
        QTextCursor c(w.Editor->document()->findBlockByNumber(1));
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 6);
        w.Editor->setTextCursor(c);
        EXPECT_EQ(r.ctx->status(0), QStringLiteral("Line:   2 Col:   1"));
        // Third block, position + 3 gives column 4.
        c.setPosition(w.Editor->document()->findBlockByNumber(2).position() + 3);
        w.Editor->setTextCursor(c);
        EXPECT_EQ(r.ctx->status(0), QStringLiteral("Line:   3 Col:   4"));

        c = QTextCursor(w.Editor->document()->findBlockByNumber(1));
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 6);
        w.Editor->setTextCursor(c);
        // Size 14 and red are applied to the reselected "second" only.
        w.JvComboFntSize->setCurrentIndex(w.JvComboFntSize->findText("14"));
        w.ColorBox1->setCurrentIndex(w.ColorBox1->findText("Red"));
        const QTextCharFormat f = w.Editor->textCursor().charFormat();
        EXPECT_EQ(f.fontPointSize(), 14);
        EXPECT_EQ(f.foreground().color(), QColor(Qt::red));
        EXPECT_EQ(w.focusWidget(), w.Editor); // the focus went back to the text view
        // Outside the selection the view keeps its attributes.
        QTextCursor plain(w.Editor->document()->findBlockByNumber(0));
        plain.movePosition(QTextCursor::NextCharacter);
        // The first character of the first line keeps the view's size, so it is not 14.
        EXPECT_NE(plain.charFormat().fontPointSize(), 14);
        EXPECT_EQ(w.fontBar()->viewColour(), QColor(0x40, 0x40, 0x40));

        // The boxes follow the selection without formatting anything (FUpdating).
        w.Editor->setTextCursor(plain);
        // The caret moves to unformatted text and the size box follows it back to 10.
        EXPECT_EQ(w.JvComboFntSize->currentText(), QStringLiteral("10"));
        w.Editor->setTextCursor(c);
        EXPECT_EQ(w.JvComboFntSize->currentText(), QStringLiteral("14"));

        // A size that is not a whole number: the standard error, nothing changes.
        w.JvComboFntSize->setEditText(QStringLiteral("1x"));
        // Emitting returnPressed commits the typed text "1x". It is not a whole number, so an
        // error naming it is shown and the selection stays at 14.
        emit w.JvComboFntSize->lineEdit()->returnPressed();
        ASSERT_FALSE(r.dialogs->texts().isEmpty());
        EXPECT_TRUE(r.dialogs->texts().last().contains(QStringLiteral("1x")));
        EXPECT_EQ(w.Editor->textCursor().charFormat().fontPointSize(), 14);

        // Back to the colour the settings gave (not one of the box's own entries); it is saved.
        w.ColorBox1->setCurrentIndex(w.ColorBox1->findData(4210752));
        w.Editor->moveCursor(QTextCursor::End);
        w.close();
    }
    // The saved size is still 10: the 14 was given to the selection, not to the view.
    EXPECT_EQ(savedInt("Condition", "FontColor"), 0x404040);
    EXPECT_EQ(savedInt("Condition", "FontSize"), 10);
    Run again = open();
    EXPECT_EQ(textColour(again.window->Editor), QColor(0x40, 0x40, 0x40));
    again.window->close();
    EXPECT_EQ(savedInt("Condition", "FontColor"), 0x404040);
}

TEST_F(AppearanceTest, WithoutSelectionTheFontBarSetsTheViewsDefaultAttributes)
{
    Run r = open();
    TFrmLarksp& w = *r.window;
    w.Editor->setPlainText(QStringLiteral("text"));
    w.JvComboFntSize->setCurrentIndex(w.JvComboFntSize->findText("16"));
    w.ColorBox1->setCurrentIndex(w.ColorBox1->findText("Navy"));
    // With no selection, size and colour become the document's default attributes, so all of the
    // text changes.
    EXPECT_EQ(w.Editor->document()->defaultFont().pointSize(), 16);
    EXPECT_EQ(textColour(w.Editor), QColor(0, 0, 128));
    w.close();
    EXPECT_EQ(savedInt("Condition", "FontSize"), 16);
    // Navy is RGB (0, 0, 128). The saved value holds blue in the high byte: 128 << 16 = 0x800000.
    EXPECT_EQ(savedInt("Condition", "FontColor"), 0x800000);
}

TEST(ZoomSteps, TenPercentOfTheCurrentFactorAndZoomFollowsUnlessFixed)
{
    for (const char* fixed : {"0", "1"}) {
        AppContext ctx;
        intake::MessageDisplay display;
        ctx.params().setValue("ZOOM", "100");
        ctx.params().setValue("ZoomFixed", fixed);
        double z = intake::readZoomParameters(ctx);
        EXPECT_DOUBLE_EQ(z, 1.0);
        QStringList zooms;
        for (int i = 0; i < 3; ++i) {
            z = intake::zoomStep(ctx, display, z, true);
            zooms << ctx.params().value("ZOOM");
        }
        // Each step adds 10 % of the current factor: 1.0, 1.1, 1.21, 1.331.
        EXPECT_NEAR(z, 1.331, 1e-9);
        if (QLatin1String(fixed) == QLatin1String("0")) {
            // The stored percentage is rounded to a whole number, so 133.1 becomes "133".
            EXPECT_EQ(zooms, (QStringList{"110", "121", "133"}));
        } else {
            // With ZoomFixed set, the factor still grows, but the stored ZOOM stays at 100.
            EXPECT_EQ(zooms, (QStringList{"100", "100", "100"}));
            EXPECT_DOUBLE_EQ(intake::readZoomParameters(ctx), 1.0); // the next message opens at 100 %
        }
    }
}

TEST_F(AppearanceTest, VersionDialogShowsTheBuildVersionAndTheStylesLinkColours)
{
    struct Case {
        int theme;
        QColor home, contact;
    };
    // Link colours at rest, for the home label and the contact label. Under theme 2 both are
    // white.
    const Case cases[] = {
        {0, Qt::black, QColor(0, 0, 128)},
        {2, Qt::white, Qt::white},
        {3, Qt::black, QColor(0, 0, 128)},
    };
    for (const Case& c : cases) {
        writeIni(QStringLiteral("[Condition]\nTheme=%1\n").arg(c.theme));
        Run r = open();
        SettingsFolders folders{dir.filePath("user"), dir.filePath("all"), dir.filePath("Config"), dir.filePath("config")};
        TAboutBox box(*r.ctx, r.window.get(), folders, QStringLiteral("1.2.3.4"));
        EXPECT_EQ(box.windowTitle(), QStringLiteral("製品バージョン"));
        box.show();
        EXPECT_EQ(box.Label2->text(), QStringLiteral("バージョン: 1.2.3.4"));
        // The system version text spans exactly two lines.
        EXPECT_EQ(box.stxWindowsVersion->text().count(u'\n'), 1);
        EXPECT_TRUE(box.stxWindowsVersion->text().contains(QStringLiteral("Build ")));
        EXPECT_EQ(box.Button1->text(), QStringLiteral("個別設定にする"));
        EXPECT_EQ(box.CNum, 1);
        EXPECT_EQ(box.Label3->palette().color(QPalette::WindowText), c.home) << c.theme;
        EXPECT_EQ(box.Label5->palette().color(QPalette::WindowText), c.contact) << c.theme;
        EXPECT_TRUE(box.Label3->text().startsWith(QStringLiteral("URL: https://")));
        // Under the mouse: blue, or the style's highlight (the active caption) under the dark style.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(box.Label3, &enter);
        // Under the dark style the hover colour is the palette's active highlight; under the other
        // styles it is blue.
        const QColor hover = c.theme == 2 ? QApplication::palette().color(QPalette::Active, QPalette::Highlight)
                                          : QColor(Qt::blue);
        EXPECT_EQ(box.Label3->palette().color(QPalette::WindowText), hover) << c.theme;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(box.Label3, &leave);
        // Leaving the label restores its colour at rest.
        EXPECT_EQ(box.Label3->palette().color(QPalette::WindowText), c.home) << c.theme;
        box.close();
        r.window->close();
    }

    Run r = open();
    // An empty version string shows the error about file version information and leaves the
    // version label empty.
    TAboutBox broken(*r.ctx, r.window.get(), SettingsFolders{}, QStringLiteral(""));
    broken.show();
    ASSERT_FALSE(r.dialogs->texts().isEmpty());
    EXPECT_TRUE(r.dialogs->texts().last().startsWith(QStringLiteral("Can't get file version information for ")));
    EXPECT_TRUE(broken.Label2->text().isEmpty());
}

TEST_F(AppearanceTest, TheSettingsSwitchButtonFollowsThePerUserFolder)
{
    Run r = open();
    SettingsFolders folders{dir.filePath("user"), dir.filePath("all"), dir.filePath("Config"), dir.filePath("config")};
    // Only the initial folder holds an ini file, so the switch copies it without asking.
    test::writeAll(QDir(folders.initial).filePath("Larkspur.ini"), "[Condition]\nTheme=0\n");
    TAboutBox box(*r.ctx, r.window.get(), folders, QStringLiteral("1.0.0.0"));
    box.show();
    ASSERT_EQ(box.Button1->text(), QStringLiteral("個別設定にする"));
    box.Button1->click(); // no all-users folder: copied from the initial settings without a question
    EXPECT_TRUE(r.dialogs->shown.isEmpty());
    EXPECT_TRUE(QFile::exists(QDir(folders.perUser).filePath("Larkspur.ini")));
    // After the switch the program's settings folder is the per-user folder, and CNum becomes 2.
    EXPECT_EQ(r.ctx->MyAppDataPath, folders.perUser);
    EXPECT_EQ(box.CNum, 2);
    EXPECT_EQ(box.Button1->text(), QStringLiteral("共通設定にする"));
    box.Button1->click(); // and back: the per-user folder goes, the fallback folder is in use
    EXPECT_FALSE(QDir(folders.perUser).exists());
    EXPECT_EQ(r.ctx->MyAppDataPath, folders.fallback);
    EXPECT_EQ(box.Button1->text(), QStringLiteral("個別設定にする"));
    box.close();
}
