#pragma once
// Helpers of the sender tests: the system Python with its email package and aiosmtpd, a
// throw-away certificate made by openssl, and an SMTP peer on a loopback address of its own.
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

namespace lark::test {

// The system's Python (it has the email package, aiosmtpd and cryptography from Debian).
inline QString systemPython()
{
    return QStringLiteral("/usr/bin/python3");
}

inline QString senderTestFile(const QString& name)
{
    return sourceDir() + QStringLiteral("/tests/sender/") + name;
}

// Runs a program to its end; returns its standard output (standard error goes to the test log).
inline QByteArray runTool(const QString& program, const QStringList& args, int* exitCode = nullptr,
                          const QByteArray& input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return {};
    }
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        std::cerr << err.toStdString();
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

// What Python's email package reads from a mail file (decode_mail.py).
inline QJsonObject decodeWithPython(const QString& file)
{
    int rc = -1;
    const QByteArray out = runTool(systemPython(), {senderTestFile(QStringLiteral("decode_mail.py")), file}, &rc);
    EXPECT_EQ(rc, 0);
    return QJsonDocument::fromJson(out).object();
}

inline QJsonObject decodeBytesWithPython(const QByteArray& mail)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mail.eml"));
    writeAll(path, mail);
    return decodeWithPython(path);
}

// A random loopback address (127.x.y.z), so peers of tests running side by side never share a
// port even on the fixed ports 25, 465 and 587.
inline QString randomLoopback()
{
    auto* r = QRandomGenerator::global();
    return QStringLiteral("127.%1.%2.%3").arg(r->bounded(1, 255)).arg(r->bounded(0, 256)).arg(r->bounded(2, 255));
}

// A self-signed certificate for the subject alternative name san ("IP:127.1.2.3").
struct TestCertificate {
    QString cert;
    QString key;
};

inline TestCertificate makeCertificate(const QString& folder, const QString& san, const QString& name = QStringLiteral("peer"))
{
    TestCertificate c{folder + QStringLiteral("/") + name + QStringLiteral("-cert.pem"),
                      folder + QStringLiteral("/") + name + QStringLiteral("-key.pem")};
    int rc = -1;
    runTool(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), c.key, QStringLiteral("-out"), c.cert, QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=larkspur test peer"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=") + san},
            &rc);
    EXPECT_EQ(rc, 0) << "openssl req failed";
    return c;
}

// The SMTP peer (smtp_peer.py) on a loopback address of its own.
class SmtpPeer {
public:
    struct Options {
        QString mode = QStringLiteral("plain"); // plain, starttls, implicit
        int port = 2525;
        QString auth;                 // "user:password"
        QStringList reject;           // recipient addresses answered with 550
        QString maxTls;               // "1.1"
        QString certSan;              // default: the peer's own address
    };

    explicit SmtpPeer(const Options& o) : m_options(o)
    {
        m_host = randomLoopback();
        const QString san = o.certSan.isEmpty() ? QStringLiteral("IP:") + m_host : o.certSan;
        m_cert = makeCertificate(m_dir.path(), san);
        m_log = m_dir.filePath(QStringLiteral("peer.jsonl"));
        QStringList args{senderTestFile(QStringLiteral("smtp_peer.py")), QStringLiteral("--host"), m_host,
                         QStringLiteral("--port"), QString::number(o.port), QStringLiteral("--mode"), o.mode,
                         QStringLiteral("--cert"), m_cert.cert, QStringLiteral("--key"), m_cert.key,
                         QStringLiteral("--log"), m_log};
        if (!o.auth.isEmpty())
            args << QStringLiteral("--auth") << o.auth;
        for (const QString& r : o.reject)
            args << QStringLiteral("--reject") << r;
        if (!o.maxTls.isEmpty())
            args << QStringLiteral("--max-tls") << o.maxTls;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(systemPython(), args);
        if (!m_process.waitForStarted(30000)) {
            ADD_FAILURE() << "cannot start the SMTP peer";
            return;
        }
        QByteArray out;
        while (!out.contains("READY") && !out.contains("DENIED") && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(1000);
            out += m_process.readAllStandardOutput();
        }
        out += m_process.readAllStandardOutput();
        m_ready = out.contains("READY");
        m_denied = out.contains("DENIED");
        if (!m_denied) {
            EXPECT_TRUE(m_ready) << "the SMTP peer did not come up: " << out.toStdString();
        }
    }

    ~SmtpPeer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    bool ready() const { return m_ready; }
    // The port needs privileges this test run does not have (ports below 1024 as a user).
    bool denied() const { return m_denied; }
    QString host() const { return m_host; }
    QString port() const { return QString::number(m_options.port); }
    QString caFile() const { return m_cert.cert; }

    // Every record of the log with the given kind ("message", "auth"), in order.
    QList<QJsonObject> records(const QString& kind = QStringLiteral("message")) const
    {
        QList<QJsonObject> list;
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value(QStringLiteral("kind")).toString() == kind)
                list << o;
        }
        return list;
    }

private:
    Options m_options;
    QTemporaryDir m_dir;
    QString m_host;
    TestCertificate m_cert;
    QString m_log;
    QProcess m_process;
    bool m_ready = false;
    bool m_denied = false;
};

// Skips the test when the peer could not take its privileged port.
#define LARK_SKIP_IF_PORT_DENIED(peer)                                                            \
    if ((peer).denied())                                                                       \
    GTEST_SKIP() << "port " << (peer).port().toStdString() << " needs privileges this run does not have"

} // namespace lark::test
