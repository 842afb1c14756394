#include "platform/SingleInstance.h"

#include "platform/Delay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using lark::platform::SingleInstance;

TEST(SingleInstance, SecondStartAsksTheFirstToRaiseItsWindow)
{
    const QString key = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance first(key);
    ASSERT_TRUE(first.tryBecomePrimary());
    int raised = 0;
    QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });

    SingleInstance second(key);
    EXPECT_FALSE(second.tryBecomePrimary());
    // The answer needs the first one's event loop; run the notification beside it.
    bool answered = false;
    QMetaObject::invokeMethod(&second, [&] { answered = second.notifyPrimary(300); }, Qt::QueuedConnection);
    lark::platform::waitUntil([&] { return raised > 0; });
    EXPECT_EQ(raised, 1);

    SingleInstance other(key + QStringLiteral("-renamed"));
    EXPECT_TRUE(other.tryBecomePrimary()); // another program name runs independently
}

TEST(SingleInstance, ClaimTellsARunningInstanceFromALockThatCannotBeTaken)
{
    const QString key = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SingleInstance first(key);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::Primary);
    SingleInstance second(key);
    EXPECT_EQ(second.claim(), SingleInstance::Claim::AlreadyRunning);
    first.release(); // handing over: the next start becomes the first one
    EXPECT_EQ(second.claim(), SingleInstance::Claim::Primary);
    second.release();

    // A lock file that cannot be created is a failure, not a running instance: here its name
    // would be longer than a path may be (which stops root as well as anyone else).
    QTemporaryDir base;
    QString deep = base.path();
    while (deep.size() < 4070)
        deep += u'/' + QString(qMin(200, 4075 - int(deep.size()) - 1), u'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", deep.toLocal8Bit());
    SingleInstance blocked(key);
    hadRuntime ? qputenv("XDG_RUNTIME_DIR", runtime) : qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(blocked.lockPath().startsWith(deep));
    EXPECT_EQ(blocked.claim(), SingleInstance::Claim::Failed);
}
