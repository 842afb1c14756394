/*
 * Opens the TNEF file, creates the destination folder with its parents, and runs one
 * TTnefAttachmentParser into it. Open, mkpath and TnefError failures become error results. The
 * report is reset first and filled from the parser after Parse, whether it returns or throws, so
 * the file-limit flag and the rename failures reach the caller even on an error.
 */
#include "TnefExtract.h"

#include "TnefAttachmentParser.h"
#include "TnefError.h"

#include <QDir>
#include <QFile>

namespace lark::tnef {

Result<QStringList> extractTnef(const QString& tnefFile, const QString& destFolder, int maxFiles,
                                TnefExtractReport* report)
{
    if (report)
        *report = {};
    QFile source(tnefFile);
    if (!source.open(QIODevice::ReadOnly))
        return makeError(QStringLiteral("Cannot open file \"%1\". %2")
                             .arg(QDir::toNativeSeparators(tnefFile), source.errorString()));
    if (!QDir().mkpath(destFolder))
        return makeError(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(destFolder)));
    QStringList written;
    TTnefAttachmentParser parser;
    parser.MaxFiles = maxFiles;
    const auto tell = [&] {
        if (report) {
            report->fileLimitReached = parser.FileLimitReached();
            report->renameFailures = parser.RenameFailures();
        }
    };
    try {
        // Parse fills written as it goes. If it throws, the names already collected are dropped
        // and only the error text is returned.
        parser.Parse(source, destFolder, &written);
    } catch (const TnefError& error) {
        tell();
        return makeError(error.text());
    }
    tell();
    return written;
}

} // namespace lark::tnef
