/*
 * Builds file names and paths in the working folder and creates, empties and writes files there.
 * safeWorkingName turns an attachment name into one path component of bounded UTF-8 length.
 * attachmentPath also keeps the result away from the message files the context is reading. Folder
 * deletion reports failure to the user through the context's dialogs.
 */
#include "WorkingFolder.h"

#include "FileAssociationDetails.h"
#include "IntakeTexts.h"
#include "platform/FolderOps.h"
#include "tnef/AttachmentFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lark::intake {

namespace {

constexpr int kMaxNameBytes = 200; // below NAME_MAX (255 bytes), room for "Dcr_" and counters

} // namespace

QString safeWorkingName(const QString& name)
{
    QString s;
    s.reserve(name.size());
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Unsafe characters that are not controls are dropped outright, while controls and path
        // separators become underscores.
        if (c.category() != QChar::Other_Control && tnef::isUnsafeNameCharacter(c))
            continue; // direction marks and overrides: dropped
        if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7f || c.category() == QChar::Other_Control)
            s += QLatin1Char('_');
        else
            s += c;
    }
    // A name that would be empty, or refer to the folder itself or its parent, is replaced by a
    // single underscore.
    if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String(".."))
        return QStringLiteral("_");
    // The extension is kept, up to 16 characters, and the base is shortened: a 300-character ASCII
    // name with a 4-character extension keeps 196 base characters.
    if (s.toUtf8().size() > kMaxNameBytes) {
        const QString ext = extensionOf(s).left(16);
        QString base = s.left(s.size() - ext.size());
        while (!base.isEmpty() && (base + ext).toUtf8().size() > kMaxNameBytes)
            base.chop(1);
        // Dropping a trailing high surrogate avoids leaving half a character pair at the cut.
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
        s = base + ext;
    }
    return s;
}

QString workingPath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(safeWorkingName(name));
}

QString attachmentPath(const shell::AppContext& ctx, const QString& folder, const QString& name)
{
    // Paths are compared after making them absolute and cleaned, so relative or dotted spellings
    // of a message file still count as a clash.
    auto clashes = [&ctx](const QString& path) {
        const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        for (const QString& taken : {ctx.awk_MessageFile, ctx.mwk_MessageFile, ctx.MessageFile})
            if (!taken.isEmpty() && QDir::cleanPath(QFileInfo(taken).absoluteFilePath()) == p)
                return true;
        return false;
    };
    QString safe = safeWorkingName(name);
    QString path = QDir(folder).filePath(safe);
    // Underscores are prepended until the path differs from every message file, so writing the
    // attachment never overwrites one of them.
    while (clashes(path)) {
        safe.prepend(QLatin1Char('_'));
        path = QDir(folder).filePath(safe);
    }
    return path;
}

QString changeFileExt(const QString& name, const QString& newExtension)
{
    const QString ext = extensionOf(name);
    return name.left(name.size() - ext.size()) + newExtension;
}

bool prepareWorkingFolder(shell::AppContext& ctx)
{
    // The second-level folder is only created once the working folder exists.
    return QDir().mkpath(ctx.workingFolder()) && QDir().mkpath(ctx.secondLevelFolder());
}

bool deleteFolderReporting(shell::AppContext& ctx, const QString& folder)
{
    if (platform::deleteFolderTree(folder))
        return true;
    ctx.dialogs().error(texts::kFolderLeft);
    return false;
}

bool removeWorkingFolder(shell::AppContext& ctx)
{
    return deleteFolderReporting(ctx, ctx.workingFolder());
}

Status writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return makeError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    // A short write counts as failure, and so does an error reported on close when buffered data
    // is flushed.
    if (f.write(bytes) != bytes.size())
        return makeError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    f.close();
    if (f.error() != QFileDevice::NoError)
        return makeError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    return Ok{};
}

} // namespace lark::intake
