// larkspurctl reindex: builds the search index of the archive anew from every stored message,
// showing its progress on standard error; prints the number of messages indexed.
#include "Commands.h"

#include "store/ArchiveConnection.h"
#include "store/DmLdb.h"
#include "store/IndexSync.h"
#include "store/SearchIndex.h"

#include "platform/FileStamp.h"

#include <QElapsedTimer>

namespace lark::cli {

int cmdReindex(CliContext& ctx, const QStringList& args)
{
    static const char* kUsage = "larkspurctl reindex";
    if (!args.isEmpty())
        return ctx.usageError(kUsage);
    shell::AppContext& app = ctx.app();
    store::TDm_Ldb dm(app);
    auto fail = [&ctx](const QString& why) { return ctx.failure("reindex", why); };
    if (Status s = dm.openForCommandLine(); !s)
        return fail(QStringLiteral("cannot open the archive %1: %2").arg(app.Ldb_Path1, s.errorText()));
    store::ArchiveConnection& archive = dm.FD_Message();
    // The index is opened directly: the comparison with the archive a first use makes is
    // pointless before a rebuild.
    archive.releaseSearchIndex();
    store::SearchIndex index(store::SearchIndex::locationFor(archive.server(), archive.databasePath()));
    if (Status s = index.open(); !s)
        return fail(s.errorText());
    QElapsedTimer sinceShown;
    sinceShown.start();
    const auto progress = [&](qint64 done, qint64 total) {
        if (done < total && sinceShown.elapsed() < 500)
            return;
        sinceShown.restart();
        const int percent = total > 0 ? int(done * 100 / total) : 100;
        ctx.err() << "reindex: " << done << " / " << total << " (" << percent << " %)\n";
        ctx.err().flush();
    };
    const Result<qint64> done = store::rebuildIndex(archive, index, progress);
    if (!done)
        return fail(done.errorText());
    // The file as the rebuild left it: a search the index decides exactly needs no connection.
    const bool embedded = archive.server().isEmpty();
    const QString path = archive.databasePath();
    archive.close();
    if (embedded)
        index.noteArchiveStampIfInStep(platform::fileStamp(path));
    ctx.out() << "indexed\t" << *done << "\t" << index.file() << "\n";
    ctx.out().flush();
    return 0;
}

} // namespace lark::cli
