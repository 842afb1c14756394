#pragma once
// One running instance per user and executable name. The first instance listens on a local
// socket; a second start asks it to restore and raise its window, then ends.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace lark::platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key: usually the executable's file name; the user name is added to it.
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        Primary,        // this process is the first one; it now listens for later starts
        AlreadyRunning, // another process holds the lock
        Failed,         // the lock could not be taken for another reason (runtime folder not writable, ...)
    };
    Claim claim();
    // True when this process is the first one (claim() == Primary).
    bool tryBecomePrimary() { return claim() == Claim::Primary; }
    // Stops listening and releases the lock, so that a new process can become the first one.
    void release();
    // Asks the running instance to restore and raise its window. True when it answered.
    bool notifyPrimary(int timeoutMs = 2000) const;

    QString serverName() const { return m_serverName; }
    // The lock file; while the lock is held its first line is the holder's process id. Empty when
    // there is no runtime or temporary folder to keep it in.
    QString lockPath() const { return m_lockPath; }

signals:
    void raiseRequested();

private:
    QString m_serverName;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace lark::platform
