// larkspurctl tnef FILE DIR: unpack a TNEF file (winmail.dat) into DIR with the same extraction
// the GUI runs for the second attachment list. Prints the names of the files this run wrote,
// one per line, in the order they were written. A file left under its temporary name because
// the rename failed is reported on stderr, with exit code 1.
#include "Commands.h"

#include "platform/TerminalText.h"
#include "tnef/TnefExtract.h"

namespace lark::cli {

int cmdTnef(CliContext& ctx, const QStringList& args)
{
    if (args.size() != 2) {
        ctx.err() << "usage: larkspurctl tnef FILE DIR\n";
        ctx.err().flush();
        return 2;
    }
    tnef::TnefExtractReport report;
    const auto written = tnef::extractTnef(args.at(0), args.at(1), 0, &report);
    if (!written.ok()) {
        ctx.err() << written.errorText() << "\n";
        ctx.err().flush();
        return 1;
    }
    for (const QString& name : written.value())
        ctx.out() << platform::escapeControls(name) << "\n";
    ctx.out().flush();
    // A file that could not be given its name is written but not as asked: exit code 1.
    for (const QString& failure : report.renameFailures)
        ctx.err() << "larkspurctl: tnef: " << platform::escapeControls(failure) << "\n";
    ctx.err().flush();
    return report.renameFailures.isEmpty() ? 0 : 1;
}

} // namespace lark::cli
