/*
 * Keeps one running process per user and key. claim() takes a lock file without waiting and, once
 * it holds the lock, listens on a local socket. A later process that finds the lock held calls
 * notifyPrimary(), which sends "raise". The primary then answers "ok" and emits raiseRequested().
 * Lock and socket share a name derived from the user id and the key, so both processes compute the
 * same paths. release() undoes claim() and also runs on destruction.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

#include <unistd.h>

namespace lark::platform {

namespace {
const char kRaise[] = "raise\n";
}

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent)
{
    const QString user = QString::number(::getuid());
    // Example: uid 1000 and key "lark" are hashed as "1000|lark", and the first 16 hex digits name
    // both files.
    const QByteArray hash = QCryptographicHash::hash((user + u'|' + key).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString base = QStringLiteral("larkspur-") + QString::fromLatin1(hash);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath(); // empty as well when the temporary folder does not exist
    // Lock and socket side by side in the user's runtime folder; without any folder the lock
    // cannot be taken (never in the current folder).
    if (!dir.isEmpty()) {
        m_serverName = QDir(dir).filePath(base + QLatin1String(".sock"));
        m_lockPath = QDir(dir).filePath(base + QLatin1String(".lock"));
    }
    if (!m_lockPath.isEmpty()) {
        m_lock = std::make_unique<QLockFile>(m_lockPath);
        // A stale time of 0 turns off the age test, so a primary that runs for hours keeps its
        // lock.
        m_lock->setStaleLockTime(0);
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server.nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // Any message containing "raise" raises the window, and every read gets the "ok"
                // reply.
                if (s->readAll().contains("raise"))
                    emit raiseRequested();
                s->write("ok\n");
                s->flush();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

SingleInstance::~SingleInstance()
{
    release();
}

void SingleInstance::release()
{
    m_server.close();
    if (m_lock && m_lock->isLocked())
        m_lock->unlock();
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_lock)
        return Claim::Failed;
    if (!m_lock->tryLock(0))
        return m_lock->error() == QLockFile::LockFailedError ? Claim::AlreadyRunning : Claim::Failed;
    // This runs only after the lock is held, so the socket file it removes was left by an earlier
    // primary that ended without removing it.
    QLocalServer::removeServer(m_serverName);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_serverName);
    return Claim::Primary;
}

bool SingleInstance::notifyPrimary(int timeoutMs) const
{
    QLocalSocket s;
    s.connectToServer(m_serverName);
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write(kRaise);
    s.flush();
    // Each of the three waits may use the full timeout.
    s.waitForBytesWritten(timeoutMs);
    s.waitForReadyRead(timeoutMs);
    s.disconnectFromServer();
    return true;
}

} // namespace lark::platform
