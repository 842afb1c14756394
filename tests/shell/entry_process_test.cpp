// The real program started as a process: help, single instance, renamed copies, a lock that
// cannot be taken, the title bar as the X server sees it, and a normal close on SIGTERM that
// writes the settings.
#include "platform/IniStore.h"
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class ProgramTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    QString settings() const { return home.filePath("Brennick/LarkspurDB"); }
    QString dialogLog() const { return home.filePath("dialogs.log"); }

    QTemporaryDir runtime; // the instance lock lives here: tests running side by side stay apart

    void SetUp() override
    {
        QDir().mkpath(settings());
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("XDG_CONFIG_HOME", home.path());
        e.insert("XDG_RUNTIME_DIR", runtime.path());
        e.insert("XDG_CONFIG_DIRS", home.filePath("none"));
        e.insert("QT_QPA_PLATFORM", "offscreen");
        e.insert("LARKSPUR_DIALOG_LOG", dialogLog());
        return e;
    }

    // display: an X server to show the window on instead of the offscreen platform.
    std::unique_ptr<QProcess> start(const QString& program, const QStringList& args = {}, const QString& display = {})
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment e = env();
        if (!display.isEmpty()) {
            e.insert("QT_QPA_PLATFORM", "xcb");
            e.insert("DISPLAY", display);
        }
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    static bool waitFor(const std::function<bool()>& done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    QString larkspur() const { return QDir(lark::test::binDir()).filePath("Larkspur"); }
    bool running() const { return QDir(QDir(settings()).filePath("mail_dat")).exists(); }
};

} // namespace

TEST_F(ProgramTest, HelpArgumentShowsTheCommandLineTextAndEnds)
{
    auto p = start(larkspur(), {QStringLiteral("/HELP")});
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(lark::test::readAll(dialogLog())).trimmed(),
              QStringLiteral("コマンドライン引数\\n0:Win/1:ライト/2:ダーク/3:Win10"));
    EXPECT_FALSE(QFile::exists(QDir(settings()).filePath("Larkspur.ini"))); // nothing was started
}

TEST_F(ProgramTest, SecondStartEndsAtOnceWhileARenamedCopyRunsBesideIt)
{
    auto first = start(larkspur());
    ASSERT_TRUE(waitFor([&] { return running(); }, 30000));

    auto second = start(larkspur());
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath("Larkspur2");
    ASSERT_TRUE(QFile::copy(larkspur(), copy));
    QFile::setPermissions(copy, QFile::permissions(larkspur()));
    auto third = start(copy);
    EXPECT_FALSE(third->waitForFinished(3000)); // still running: an independent program
    ::kill(third->processId(), SIGTERM);
    EXPECT_TRUE(third->waitForFinished(15000));

    ::kill(first->processId(), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(15000));
    EXPECT_EQ(first->exitCode(), 0);
}

TEST_F(ProgramTest, EndOfSessionClosesNormallyAndWritesTheSettings)
{
    auto p = start(larkspur(), {QStringLiteral("2")});
    ASSERT_TRUE(waitFor([&] { return running(); }, 30000));
    QThread::msleep(1500); // past the splash
    ::kill(p->processId(), SIGTERM);
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_FALSE(running()); // working folder removed
    lark::platform::IniStore ini(QDir(settings()).filePath("Larkspur.ini"));
    ASSERT_TRUE(ini.load().ok());
    EXPECT_EQ(ini.readInteger("Window", "Width", -1), 640);
    EXPECT_EQ(ini.readInteger("Condition", "Theme", -1), 0); // the command-line style is not saved
    EXPECT_EQ(ini.readString("Condition", "GPGPath"), QStringLiteral("Dummy Data"));
}

TEST_F(ProgramTest, ALockThatCannotBeTakenEndsWithTheMessageAndAnErrorCode)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment e = env();
    // A runtime folder in which the lock file's name would be longer than a path may be.
    QString deep = home.filePath("deep");
    while (deep.size() < 4070)
        deep += u'/' + QString(qMin(200, 4075 - int(deep.size()) - 1), u'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    e.insert("XDG_RUNTIME_DIR", deep);
    p->setProcessEnvironment(e);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(larkspur());
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p->exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(lark::test::readAll(dialogLog())).trimmed(), QStringLiteral("プログラムを起動できません。"));
    EXPECT_FALSE(running());
}

namespace {

// A private X server for the tests that look at what the window system shows.
class XServer {
public:
    bool start()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return false;
        // The server picks a free display itself and writes its number once it takes
        // connections: no race with another test's server, no stale socket taken for a live one.
        m_proc = std::make_unique<QProcess>();
        m_proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc->start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        if (!m_proc->waitForStarted(5000))
            return false;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < 20000 && m_proc->state() == QProcess::Running) {
            m_proc->waitForReadyRead(100);
            out += m_proc->readAllStandardOutput();
        }
        bool ok = false;
        const int n = out.trimmed().toInt(&ok);
        if (!ok) {
            stop();
            return false;
        }
        m_display = QStringLiteral(":%1").arg(n);
        return true;
    }
    ~XServer()
    {
        if (m_proc && m_proc->state() == QProcess::Running) {
            m_proc->terminate();
            if (!m_proc->waitForFinished(5000))
                m_proc->kill();
            m_proc->waitForFinished(5000);
        }
    }
    QString display() const { return m_display; }
    // The display server goes away (the end of a desktop session).
    void stop()
    {
        if (m_proc)
            m_proc->kill();
        if (m_proc)
            m_proc->waitForFinished(5000);
    }

    // Names of the top-level windows whose title contains text.
    QStringList windowNames(const QString& text) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DISPLAY", m_display);
        QProcess search;
        search.setProcessEnvironment(e);
        search.start("xdotool", {"search", "--name", text});
        search.waitForFinished(10000);
        QStringList names;
        for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
            if (id.trimmed().isEmpty())
                continue;
            QProcess name;
            name.setProcessEnvironment(e);
            name.start("xdotool", {"getwindowname", QString::fromLatin1(id.trimmed())});
            name.waitForFinished(10000);
            names << QString::fromUtf8(name.readAllStandardOutput()).trimmed();
        }
        return names;
    }

private:
    std::unique_ptr<QProcess> m_proc;
    QString m_display;
};

} // namespace

TEST_F(ProgramTest, TheTitleBarReadsTheWorkingCaptionAlone)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    XServer x;
    if (!x.start())
        GTEST_SKIP() << "no X server (Xvfb) could be started";
    auto p = start(larkspur(), {}, x.display());

    const QString expected = QStringLiteral("Larkspur 管理 -- LarkspurDB.fdb");
    QStringList names;
    const bool shown = waitFor([&] {
        names = x.windowNames(QStringLiteral("Larkspur"));
        return names.contains(expected);
    }, 60000);
    EXPECT_TRUE(shown) << names.join(QStringLiteral(" | ")).toStdString();
    for (const QString& n : names)
        EXPECT_FALSE(n.contains(QStringLiteral(" — "))) << n.toStdString(); // nothing appended

    ::kill(p->processId(), SIGTERM);
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 0);
}

// The session ends: SIGTERM starts the normal close and the display server goes away in the
// middle of it. Qt's X11 platform then calls exit() from inside the close; the program must end
// rather than spin in the database client's exit handler.
TEST_F(ProgramTest, TheDisplayGoingAwayDuringTheCloseEndsTheProgram)
{
    XServer x;
    if (!x.start())
        GTEST_SKIP() << "no X server (Xvfb) could be started";
    auto p = start(larkspur(), {}, x.display());
    ASSERT_TRUE(waitFor([&] { return running(); }, 30000));
    QThread::msleep(2500); // past the splash, the window shown

    ::kill(p->processId(), SIGTERM);
    x.stop();
    const bool ended = p->waitForFinished(20000);
    if (!ended) {
        p->kill();
        p->waitForFinished(5000);
    }
    EXPECT_TRUE(ended) << "still running after its display went away";
}

namespace {

// Running (a zombie that nobody has reaped yet counts as ended).
bool alive(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    const QByteArray stat = lark::test::readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) != "Z";
}

// The process id in the instance lock file (its first line), 0 when there is none.
qint64 lockHolder(const QString& lockPath)
{
    const QList<QByteArray> lines = lark::test::readAll(lockPath).split('\n');
    return lines.isEmpty() ? 0 : lines.first().trimmed().toLongLong();
}

} // namespace

TEST_F(ProgramTest, ChoosingAStyleRestartsTheProgramInIt)
{
    lark::test::writeAll(QDir(settings()).filePath("Larkspur.ini"), "[Condition]\nTheme=2\n");
    // Where the program keeps its instance lock under this test's runtime folder.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString lockPath = lark::platform::SingleInstance(QStringLiteral("Larkspur")).lockPath();
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    ASSERT_TRUE(lockPath.startsWith(runtime.path()));

    auto first = std::make_unique<QProcess>();
    QProcessEnvironment e = env();
    e.insert("LARKSPUR_RUN_ACTIONS", "Theme4"); // "クラシック", answered with the default Yes
    first->setProcessEnvironment(e);
    first->setProcessChannelMode(QProcess::ForwardedChannels);
    first->start(larkspur());
    ASSERT_TRUE(first->waitForStarted(10000));
    const qint64 firstPid = first->processId();
    ASSERT_TRUE(first->waitForFinished(90000)); // the old one is gone
    EXPECT_EQ(first->exitCode(), 0);

    // The new process runs: it holds the instance lock and has its working folder.
    qint64 second = 0;
    EXPECT_TRUE(waitFor([&] {
        second = lockHolder(lockPath);
        return second != 0 && second != firstPid && alive(second) && running();
    }, 60000));
    const QStringList shown = QString::fromUtf8(lark::test::readAll(dialogLog())).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(shown, QStringList{QStringLiteral("スタイル変更を有効にするために\\nプログラムを再起動します")});
    lark::platform::IniStore ini(QDir(settings()).filePath("Larkspur.ini"));
    ASSERT_TRUE(ini.load().ok());
    EXPECT_EQ(ini.readInteger("Condition", "Theme", -1), 4);

    // It is a normal run in the new style: it ends on request and keeps the style.
    QThread::msleep(1500); // past the splash
    if (second != 0 && second != firstPid)
        ::kill(pid_t(second), SIGTERM);
    EXPECT_TRUE(waitFor([&] { return !alive(second); }, 30000));
    EXPECT_FALSE(running());
    ASSERT_TRUE(ini.load().ok());
    EXPECT_EQ(ini.readInteger("Condition", "Theme", -1), 4);
}
