/*
 * Base fixture that builds the whole main window the way the program starts it. SetUp gives a new
 * context the scripted dialogs and the test program's folder, builds the window on a temporary
 * settings folder, creates the subsystems and shows the window. It then finds the data module and
 * the list page by their object names. Tests drive the window through ctx->actions() and the
 * answers scripted in dialogs. The helpers store messages directly, write mail files, count index
 * rows, and imitate clicks and a tab drag.
 */
#pragma once
// The whole main window over the embedded default archive of a temporary settings folder, with
// scripted dialogs: the archive's windows tested as the user meets them.
#include "Composition.h"

#include "platform/ScriptedDialogs.h"
#include "shell/AppContext.h"
#include "shell/ModeWord.h"
#include "shell/ui/TFrmLarksp.h"
#include "store/DmLdb.h"
#include "store/StoreOperation.h"
#include "store/ui/TDBListFrm.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace lark::test {

class StoreWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ctx = std::make_unique<shell::AppContext>();
        ctx->setDialogs(&dialogs);
        // The program folder has to be set before the window is built, because the window is built
        // from this context.
        ctx->setProgramFolder(QCoreApplication::applicationDirPath());
        window = std::make_unique<shell::TFrmLarksp>(*ctx, shell::StartOptions{}, dir.path());
        app::createSubsystems(*window);
        window->show();
        // Both lookups go by object name. If either name is missing, the pointer is null and the
        // assertion below stops the test.
        dm = window->findChild<store::TDm_Ldb*>(QStringLiteral("Dm_Ldb"));
        list = window->findChild<store::ui::TDBListFrm*>(QStringLiteral("DBListFrm"));
        ASSERT_TRUE(dm && list);
        ASSERT_TRUE(dm->FD_Message().isOpen()) << "the default archive of the settings folder";
    }
    void TearDown() override
    {
        // The window was built from *ctx, so it is destroyed first and never outlives the context.
        window.reset();
        ctx.reset();
    }

    // Stores a message as the display would hand it over.
    void storeMail(const QString& id, const QString& date, const QString& subject)
    {
        // The counter gives each stored file a new name (in-1.eml, in-2.eml and so on), so several
        // messages in one test do not overwrite each other.
        const QString file = QDir(dir.path()).filePath(QStringLiteral("in-") + QString::number(++m_files) + ".eml");
        test::writeAll(file, "Subject: " + subject.toUtf8() + "\r\n\r\nbody\r\n");
        shell::ShownMessage m;
        // The edits are positional: the id, the date, "sender" in the fourth place and the subject
        // in the eighth; the other places stay empty.
        m.edits = {id, date, {}, QStringLiteral("sender"), {}, {}, {}, subject};
        m.mdatType = 1;
        m.editorText = QStringLiteral("body");
        m.mailFile = file;
        // Prepares the message and writes it straight into FD_Message, without going through the
        // window's actions.
        Result<store::StoredMessage> prepared = store::prepareStoredMessage(m);
        ASSERT_TRUE(prepared.ok());
        ASSERT_TRUE(store::storeMessage(dm->FD_Message(), *prepared).ok());
    }

    // An Internet message file in the temporary folder (headers "\n" separated, CR LF written).
    QString writeMail(const QString& name, const QByteArray& headers, const QByteArray& body = "body\n")
    {
        QByteArray bytes = headers + "\nContent-Type: text/plain; charset=utf-8\n\n" + body;
        // The headers are joined with LF and every LF is then turned into CR LF. For example,
        // "A\nB" becomes "A\r\nB", and the blank line before the body becomes "\r\n\r\n".
        bytes.replace("\n", "\r\n");
        const QString file = QDir(dir.path()).filePath(name);
        test::writeAll(file, bytes);
        return file;
    }
    // Index rows in the archive.
    int rowCountOf()
    {
        QSqlQuery q(dm->FD_Message().database());
        // Returns -1 when the query fails, so a failure cannot be mistaken for an empty archive,
        // which gives 0.
        return q.exec(QStringLiteral("select count(*) from Message_IdxTbl")) && q.next() ? q.value(0).toInt() : -1;
    }
    // MessageOpen with these files chosen in the dialog.
    void openFiles(const QStringList& files)
    {
        platform::FileDialogResult chosen;
        chosen.files = files;
        // One scripted file-dialog answer, which the MessageOpen action takes when it asks for
        // files.
        dialogs.openAnswers = {chosen};
        ctx->actions().execute(QStringLiteral("MessageOpen"));
    }

    QStringList column(int field)
    {
        QStringList out;
        for (int r = 0; r < dm->FDTbl1().rowCount(); ++r)
            out << dm->FDTbl1().rowAt(r)->values[field];
        return out;
    }

    void clickTitle(int section)
    {
        QHeaderView* h = list->DBGrid1->horizontalHeader();
        // Clicks 5 pixels inside the section's left edge, at half the header's height, so the
        // click lands on that section's title.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
    }

    QAction* popupItem(const char* name)
    {
        for (QAction* a : window->PopupMenu1->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }

    // Drags the list page's tab down out of the tab bar.
    void dragTabOut()
    {
        QTabBar* bar = window->PageControl1->tabBar();
        const QPoint start = bar->tabRect(window->PageControl1->indexOf(list)).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        const QPoint to = start + QPoint(0, 150);
        // A move with the left button held and no button change, 150 pixels below the tab. No
        // release is sent, so the drag stays in progress for the test to check.
        QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &move);
    }

    QTemporaryDir dir;
    platform::ScriptedDialogs dialogs;
    std::unique_ptr<shell::AppContext> ctx;
    std::unique_ptr<shell::TFrmLarksp> window;
    store::TDm_Ldb* dm = nullptr;
    store::ui::TDBListFrm* list = nullptr;
    int m_files = 0;
};

} // namespace lark::test
