// Dies by SIGKILL at the worst moment for the search index: a message is committed to the
// archive after its change was announced to the index, and the index never hears of it.
// Usage: index_crash_child ARCHIVE ID DATE BODY
#include "store/ArchiveConnection.h"
#include "store/IndexChange.h"
#include "store/MessageRecord.h"
#include "store/MessageWriter.h"

#include <QCoreApplication>
#include <QDateTime>

#include <csignal>
#include <cstdio>

using namespace lark;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    store::ArchiveConnection connection;
    connection.setParameters(QString(), args[1]);
    if (!connection.open().ok() || !connection.searchIndex())
        return 3;
    store::StoredMessage m;
    m.key = {args[2], store::wallClock(QDateTime::fromString(args[3], QStringLiteral("yyyy/MM/dd HH:mm:ss")))};
    m.senderName = QStringLiteral("Crash");
    m.subject = QStringLiteral("after the commit");
    m.mailBody = args[4];
    m.dtype = QStringLiteral("1");
    m.fileName = QStringLiteral("crash.eml");
    m.fileExt = store::storedFileExtension(m.fileName);
    m.ftype = store::fileTypeCode(m.fileExt);
    m.mailDat = "Subject: after the commit\r\n\r\n" + args[4].toUtf8() + "\r\n";
    // The steps of a store, up to the archive's commit.
    store::IndexChange change(connection);
    QSqlDatabase db = connection.database();
    if (!db.transaction())
        return 4;
    {
        store::MessageWriter writer(db);
        if (!writer.write(m).ok())
            return 5;
    }
    if (!db.commit())
        return 6;
    std::fflush(nullptr);
    std::raise(SIGKILL);
    return 7;
}
