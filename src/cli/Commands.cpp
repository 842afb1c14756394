/*
 * Declares each command's entry function and holds the table that maps a command name to its
 * synopsis, its function and whether it needs the GUI module, in the order --help prints them.
 */
#include "Commands.h"

namespace lark::cli {

// Each is defined in its own command file; they are declared here only so the table can take their
// addresses.
int cmdTnef(CliContext& ctx, const QStringList& args);
int cmdInitDb(CliContext& ctx, const QStringList& args);
int cmdStore(CliContext& ctx, const QStringList& args);
int cmdList(CliContext& ctx, const QStringList& args);
int cmdSearch(CliContext& ctx, const QStringList& args);
int cmdExport(CliContext& ctx, const QStringList& args);
int cmdDelete(CliContext& ctx, const QStringList& args);
int cmdReindex(CliContext& ctx, const QStringList& args);
int cmdShow(CliContext& ctx, const QStringList& args);
int cmdBackup(CliContext& ctx, const QStringList& args);
int cmdMerge(CliContext& ctx, const QStringList& args);
int cmdSend(CliContext& ctx, const QStringList& args);

const QList<Command>& commands()
{
    // Built once, on the first call, as a function-local static and returned by reference, so a
    // caller may keep the reference for the rest of the run. Entries written without a fourth
    // value keep needsGui = true: store, show, merge and send. The others pass false and run on a
    // core application.
    static const QList<Command> table = {
        {"tnef", "tnef FILE DIR      unpack a TNEF file (winmail.dat) into DIR; prints the files written", cmdTnef, false},
        {"init-db", "init-db PATH      create an empty mail archive at PATH (on --host when given)", cmdInitDb, false},
        {"store", "store [--batch N] [--from LIST] FILE...  read and store mail files (LIST: more names, one per line, - for stdin); prints stored/failed per file", cmdStore},
        {"list", "list [--json] [--sort FIELD] [--asc|--desc] [--body]  the stored messages, newest first",
         cmdList, false},
        {"search", "search [--from D] [--to D] [--subject PAT] [--sender PAT] [--body LINE]... [--and] "
                   "[--json] [--sort FIELD] [--asc|--desc] [--show-body]  the messages the search finds",
         cmdSearch, false},
        {"export", "export --id ID --date \"yyyy/MM/dd HH:mm:ss\" (--out PATH | --dir DIR)  write a stored file",
         cmdExport, false},
        {"delete", "delete --id ID --date \"yyyy/MM/dd HH:mm:ss\"  delete a stored message", cmdDelete, false},
        {"reindex", "reindex           build the search index anew from the archive (progress on stderr)", cmdReindex, false},
        {"show", "show FILE [--json] [--gpg PATH]  read a mail file and print what the window shows", cmdShow},
        {"backup", "backup FILE... --to DIR [--id TEXT] [--date yyyyMMdd] [--sep _|-|space|none] "
                   "[--overwrite|--no-overwrite]  copy files under backup names", cmdBackup, false},
        {"merge", "merge --template FILE (--to ENTRY)... [--from ENTRY] [--from-name NAME] [--subject TEXT] "
                  "[--json]  the message per recipient as the bulk sender sends it",
         cmdMerge},
        {"send", "send [--dry-run DIR] [--smtp HOST:PORT] [--user U] [--password-file F] [--yes] [--interval MS]  "
                 "the SMTP send run of the sender, or its messages as files in DIR",
         cmdSend},
    };
    return table;
}

} // namespace lark::cli
