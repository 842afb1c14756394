// Server mode against a real Firebird server: a throw-away server on 127.0.0.1 with its own
// configuration, security database and lock folder, the user "brennick", and the archive
// created, stored into, listed and read back through the host name (also by larkspurctl).
#include "platform/ScriptedDialogs.h"
#include "shell/AppContext.h"
#include "store/ArchiveConnection.h"
#include "store/ArchiveSchema.h"
#include "store/IndexedSearch.h"
#include "store/SearchIndex.h"
#include "store/DmLdb.h"
#include "store/StoredMessages.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace lark;

namespace {

// Starts a private Firebird server on a free loopback port, with its own configuration, security
// database and lock folder. The archive is then driven through that host: created, stored into by
// the store action, listed, read back, and listed again by a second process. ThrowAwayServer owns
// the temporary root and the server process; start() must succeed before host() is used, and its
// destructor stops the server. Both tests are skipped when the server binary is not executable.
// The second test gives two clients separate cache folders and checks that one client's index
// picks up what the other stored.
const QString kServerBinary = QStringLiteral("/usr/sbin/firebird");
const QString kIsql = QStringLiteral("isql-fb");
const QString kInstallRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

// Lets the system choose a free loopback port by listening on port 0. The probe closes when it
// goes out of scope, which leaves the number for the server; 0 is returned if listening fails.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// A Firebird server of its own: root folder with links to the installed engine parts, its own
// firebird.conf (port, loopback only, security database), lock and temporary folders.
class ThrowAwayServer {
public:
    // Builds the server root and returns false at the first failing step, with the reason in why.
    // The environment set here is used by both isql runs and by the server.
    bool start(QString& why)
    {
        if (!dir.isValid()) {
            why = QStringLiteral("no temporary folder");
            return false;
        }
        root = dir.path();
        port = freePort();
        // The engine's own parts are linked into the root, so it looks like an install while the
        // configuration and databases stay private.
        for (const char* part : {"UDF", "firebird.msg", "intl", "lib", "plugins", "plugins.conf", "fbtrace.conf"})
            QFile::link(kInstallRoot + QLatin1Char('/') + QLatin1String(part), root + QLatin1Char('/') + QLatin1String(part));
        QDir(root).mkpath(QStringLiteral("lock"));
        const QString security = root + QStringLiteral("/security3.fdb");
        // The server listens only on loopback at the chosen port and keeps its security database
        // inside the root, with Srp for both authentication and user management.
        test::writeAll(root + QStringLiteral("/firebird.conf"),
                       QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                                      "AuthServer = Srp\nUserManager = Srp\n")
                           .arg(port)
                           .arg(security)
                           .toUtf8());
        test::writeAll(root + QStringLiteral("/databases.conf"), QByteArray());
        // FIREBIRD points the tools and the server at this root. Lock and temporary files also
        // stay inside it.
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), root);
        env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
        env.insert(QStringLiteral("FIREBIRD_TMP"), root);

        // The security database must exist before the server starts. It is created as SYSDBA, and
        // then the test user is added with the right to create databases.
        if (!isql({QStringLiteral("-q")}, QStringLiteral("create database '%1' user SYSDBA;\n").arg(security), why))
            return false;
        if (!isql({QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
                  QStringLiteral("create user brennick password 'vexpolin' using plugin Srp;\n"
                                 "grant create database to user brennick;\ncommit;\n"),
                  why))
            return false;

        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::MergedChannels);
        server.start(kServerBinary, {});
        if (!server.waitForStarted(10000)) {
            why = QStringLiteral("the server did not start: ") + server.errorString();
            return false;
        }
        // Up to 150 tries, each a connect wait of up to 100 ms plus a 100 ms pause, so roughly 15
        // to 30 seconds before giving up.
        for (int i = 0; i < 150; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, quint16(port));
            if (s.waitForConnected(100))
                return true;
            QThread::msleep(100);
        }
        // The server's merged output is included in the reason.
        why = QStringLiteral("the server does not listen on port %1: %2").arg(port).arg(QString::fromLocal8Bit(server.readAll()));
        return false;
    }

    // Stops a running server with terminate first, and kills it only if it has not exited within 5
    // seconds.
    ~ThrowAwayServer()
    {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        if (!server.waitForFinished(5000)) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    // The address in Firebird's host/port form.
    QString host() const { return QStringLiteral("127.0.0.1/%1").arg(port); }

    // The temporary root and everything in it are removed when the object is destroyed.
    QTemporaryDir dir;
    QString root;
    int port = 0;
    QProcessEnvironment env;
    QProcess server;

private:
    // Feeds the script to isql's standard input and closes it, so isql reaches end of input and
    // exits. A nonzero exit code or "Statement failed" in the merged output counts as failure.
    bool isql(const QStringList& args, const QString& script, QString& why)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(kIsql, args);
        if (!p.waitForStarted(10000)) {
            why = kIsql + QStringLiteral(" cannot be started");
            return false;
        }
        p.write(script.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        const QByteArray out = p.readAll();
        if (p.exitCode() != 0 || out.contains("Statement failed")) {
            why = QStringLiteral("isql: ") + QString::fromLocal8Bit(out);
            return false;
        }
        return true;
    }
};

TEST(ServerMode, StoresListsAndReadsBackThroughTheServer)
{
    if (!QFileInfo(kServerBinary).isExecutable())
        GTEST_SKIP() << "the Firebird server " << kServerBinary.toStdString()
                     << " is not installed (Debian package firebird3.0-server)";
    ThrowAwayServer fb;
    QString why;
    ASSERT_TRUE(fb.start(why)) << why.toStdString();

    const QString archive = fb.root + QStringLiteral("/archive.fdb");
    // The archive is created through the server. The path is on the server's side, which here is
    // the same machine, so the file can be checked directly.
    const Status created = store::createArchive(fb.host(), archive);
    ASSERT_TRUE(created.ok()) << created.errorText().toStdString();
    EXPECT_TRUE(QFileInfo(archive).isFile()) << "the server wrote the file on its side";

    QTemporaryDir settings;
    qputenv("XDG_CACHE_HOME", settings.filePath(QStringLiteral("cache")).toLocal8Bit()); // the index of this machine
    platform::ScriptedDialogs dialogs;
    shell::AppContext ctx;
    ctx.setDialogs(&dialogs);
    ctx.MyAppDataPath = settings.path();
    ctx.settings.applyDefaultColumnsIfNeeded();
    ctx.Ldb_Host1 = fb.host();
    ctx.Ldb_Path1 = archive;
    // The data module opens the archive through the host when it is created, and the caption shows
    // the host and the file name.
    store::TDm_Ldb dm(ctx);
    dm.installActions();
    dm.DataModuleCreate();
    ASSERT_TRUE(dm.FD_Message().isOpen());
    EXPECT_EQ(dm.FD_Message().server(), fb.host());
    EXPECT_EQ(ctx.caption(), QStringLiteral("Larkspur 管理 -- ") + fb.host() + QStringLiteral(":archive.fdb"));
    EXPECT_TRUE(ctx.actions().enabled(QStringLiteral("DBConnect")));

    // The store action, as the display hands a message over.
    const QString mailFile = settings.filePath(QStringLiteral("report.EML"));
    // Raw bytes with an encoded subject line and a body that is not ASCII; they must come back
    // unchanged.
    const QByteArray bytes = "Subject: =?UTF-8?B?5b6h6KaL56mN?=\r\nDate: Fri, 31 Jan 2025 14:05:09 +0900\r\n\r\n\x82\xa0 raw\r\n";
    test::writeAll(mailFile, bytes);
    ctx.shownMessage = [&] {
        shell::ShownMessage m;
        m.edits = {QStringLiteral("<srv@example.test>"), QStringLiteral("2025/01/31 14:05:09"), {}, QStringLiteral("営業部"),
                   QStringLiteral("sales@example.test"), {}, {}, QStringLiteral("御見積")};
        m.mdatType = 1;
        m.editorText = QStringLiteral("本文");
        m.mailFile = mailFile;
        return m;
    };
    // On failure, any dialog texts are printed next to the status.
    dm.DBUpdateExecute();
    EXPECT_EQ(ctx.status(2), QStringLiteral("DB更新が完了しました")) << dialogs.texts().join('\n').toStdString();

    // Listed and read back.
    dm.DBConnectExecute();
    ASSERT_TRUE(dm.FDTbl1().isOpen());
    ASSERT_EQ(dm.FDTbl1().rowCount(), 1);
    const store::ListRow* row = dm.FDTbl1().rowAt(0);
    EXPECT_EQ(row->value(store::ListField::MessageSubject), QStringLiteral("御見積"));
    EXPECT_EQ(row->value(store::ListField::SenderName), QStringLiteral("営業部"));
    // The file name keeps its upper-case extension.
    EXPECT_EQ(row->value(store::ListField::MessageFileName), QStringLiteral("report.EML"));
    Result<store::StoredFile> back = store::readStoredFile(dm.FD_Message(), row->key());
    ASSERT_TRUE(back.ok()) << back.errorText().toStdString();
    // Read back by the row's key, the stored file equals the bytes written, byte for byte.
    EXPECT_EQ(back->data, bytes);

    // A second program reaches the same archive through the server at the same time.
    QProcess ctl;
    // The tool is given the host, so it connects through the server while this process still holds
    // its own connection.
    ctl.start(test::binDir() + QStringLiteral("/larkspurctl"),
              {QStringLiteral("--settings"), settings.path(), QStringLiteral("--host"), fb.host(), QStringLiteral("--db"),
               archive, QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_TRUE(ctl.waitForFinished(60000));
    EXPECT_EQ(ctl.exitCode(), 0) << ctl.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(ctl.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value(QStringLiteral("message_id")).toString(), QStringLiteral("<srv@example.test>"));

    // This second DBConnectExecute closes the list before the connection itself is closed.
    dm.DBConnectExecute();
    dm.closeConnection();
    // The cache variable is removed so it does not carry over to later tests.
    qunsetenv("XDG_CACHE_HOME");
}

// The search index is kept per client machine: the changes another client makes through the
// server reach this client's index before its next search.
TEST(ServerMode, ChangesOfAnotherClientAreFoundByTheNextSearch)
{
    if (!QFileInfo(kServerBinary).isExecutable())
        GTEST_SKIP() << "the Firebird server " << kServerBinary.toStdString() << " is not installed";
    ThrowAwayServer fb;
    QString why;
    ASSERT_TRUE(fb.start(why)) << why.toStdString();
    const QString archive = fb.root + QStringLiteral("/archive.fdb");
    ASSERT_TRUE(store::createArchive(fb.host(), archive).ok());

    QTemporaryDir here, there; // the two machines' cache folders
    // This process uses the first folder. The other client gets the second one through its
    // environment, so each has its own index.
    qputenv("XDG_CACHE_HOME", here.path().toLocal8Bit());
    store::ArchiveConnection connection;
    connection.setParameters(fb.host(), archive);
    ASSERT_TRUE(connection.open().ok());
    auto search = [&](const QString& word) {
        store::SearchCriteria c;
        c.bodyLines = {word};
        // The condition is built from this client's index. A MESSAGE_ID term in where shows that
        // the index narrowed the search.
        const store::SqlCondition condition = store::indexedCondition(c, connection.searchIndexInStep());
        EXPECT_TRUE(condition.where.contains(QStringLiteral("MESSAGE_ID"))) << "narrowed by the index";
        QSqlQuery q(connection.database());
        EXPECT_TRUE(q.prepare(QStringLiteral("select MESSAGE_ID from ") + condition.from() + QStringLiteral(" where ")
                              + condition.where));
        // Values are bound in the order of the condition's placeholders.
        for (const QVariant& v : condition.values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec());
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        return ids;
    };
    EXPECT_EQ(search(QStringLiteral("alphaword")), QStringList{}); // the index is opened and compared

    QTemporaryDir settings;
    // Runs the tool as the other machine: its own cache folder, with the same settings, host and
    // archive.
    auto otherClient = [&](const QStringList& args) {
        QProcess ctl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), there.path());
        ctl.setProcessEnvironment(env);
        ctl.start(test::binDir() + QStringLiteral("/larkspurctl"),
                  QStringList{QStringLiteral("--settings"), settings.path(), QStringLiteral("--host"), fb.host(),
                              QStringLiteral("--db"), archive} + args);
        EXPECT_TRUE(ctl.waitForFinished(60000));
        EXPECT_EQ(ctl.exitCode(), 0) << ctl.readAllStandardError().toStdString();
    };
    // Each call rewrites the same file with the same Message-ID, so a second store replaces the
    // first under that key.
    auto mailFile = [&](const char* body) {
        const QString path = settings.filePath(QStringLiteral("other.eml"));
        test::writeAll(path, QByteArray("Message-ID: <other@example.test>\r\nDate: Fri, 31 Jan 2025 14:05:09 +0900\r\n"
                                        "Subject: from elsewhere\r\n\r\n") + body + "\r\n");
        return path;
    };
    otherClient({QStringLiteral("store"), mailFile("alphaword")});
    EXPECT_EQ(search(QStringLiteral("alphaword")), QStringList{"<other@example.test>"});
    otherClient({QStringLiteral("store"), mailFile("bravoword")}); // stored again under its key
    EXPECT_EQ(search(QStringLiteral("bravoword")), QStringList{"<other@example.test>"});
    // The replaced body's word is no longer found, so this client's index followed the replacement
    // as well as the addition.
    EXPECT_EQ(search(QStringLiteral("alphaword")), QStringList{});
    connection.close();
    qunsetenv("XDG_CACHE_HOME");
}

} // namespace
