// larkspurctl: the command-line face of Larkspur. It runs the same core operations as the GUI
// and prints their results. It never writes the settings file.
#include "Commands.h"
#include "store/ArchiveConnection.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

using namespace lark::cli;

namespace {

void printHelp(QTextStream& out)
{
    out << "Usage: larkspurctl [global options] <command> [arguments]\n"
           "\n"
           "Global options:\n"
           "  --settings DIR   use DIR as the settings folder (its Larkspur.ini is read, never written)\n"
           "  --db PATH        database file for this run (instead of MailDB DBPath)\n"
           "  --host HOST      database host for this run (instead of MailDB Server; empty or\n"
           "                   localhost: embedded)\n"
           "  --help           show this help\n"
           "  --version        show the version\n"
           "\n"
           "Commands:\n";
    for (const Command& c : commands())
        out << "  " << QString::fromUtf8(c.synopsis) << "\n";
    out.flush();
}

// The command the arguments name, looked up before any Qt object exists: it decides which
// application object the run needs. Null for none or an unknown one.
const Command* commandOf(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--settings" || a == "--db" || a == "--host") {
            ++i;
            continue;
        }
        if (a.startsWith("--"))
            return nullptr;
        for (const Command& c : commands())
            if (a == c.name)
                return &c;
        return nullptr;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Commands that reach the GUI module's non-widget classes (actions, fonts, text documents)
    // get its application object on the offscreen platform: no window is ever shown. The others
    // run on the core application alone, as do --help, --version and wrong calls.
    const Command* command = commandOf(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (command && command->needsGui) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("larkspurctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LARKSPUR_VERSION));

    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);
    GlobalOptions g;
    if (QString why; !takeGlobalOptions(args, g, why)) {
        err << "larkspurctl: " << why << "\n";
        return 2;
    }
    if (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.first();
        if (opt == QLatin1String("--help")) {
            printHelp(out);
            return 0;
        }
        if (opt == QLatin1String("--version")) {
            out << "larkspurctl " << LARKSPUR_VERSION << "\n";
            return 0;
        }
        err << "larkspurctl: unknown option " << opt << "\n";
        return 2;
    }
    if (args.isEmpty()) {
        printHelp(err);
        return 2;
    }
    const QString name = args.takeFirst();
    for (const Command& c : commands()) {
        if (name == QLatin1String(c.name)) {
            int rc = 0;
            {
                CliContext ctx(g);
                if (!ctx.hasWorkingFolder()) {
                    err << "larkspurctl: cannot create a working folder: " << ctx.workingFolderError() << "\n";
                    return 1;
                }
                rc = c.run(ctx, args);
            }
            lark::store::shutdownDatabaseClient();
            return rc;
        }
    }
    err << "larkspurctl: unknown command " << name << " (see --help)\n";
    return 2;
}
