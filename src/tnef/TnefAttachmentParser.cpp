/*
 * Extracts the bodies and attachments of a TNEF stream into files in a destination folder. Parse
 * walks the reader's attributes: message-level MAPI properties give body files, and
 * attachment-level attributes and properties give data files, the title and file names. Each data
 * file is first written under a generic name chosen by TAttachmentInfo, which also collects the
 * names seen for the current attachment. When the next attachment begins (agAttachRenderData) or
 * the stream ends, RenameSavedAttachment moves the file to its real name. TAttachmentInfo keeps a
 * counter per name so repeated names get numbered variants without probing from 0 again, and it
 * rolls a counter back when a rename frees a path.
 */
#include "TnefAttachmentParser.h"

#include "AttachmentFileName.h"
#include "TnefAttribute.h"
#include "TnefError.h"
#include "TnefProperty.h"
#include "TnefPropertyReader.h"
#include "TnefReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <memory>

namespace lark::tnef {

// ---------------------------------------------------------------------------------------------
// TAttachmentInfo

TAttachmentInfo::TAttachmentInfo(const QString& ABaseFolder) : FBaseFolder(ABaseFolder)
{
    // A trailing slash lets names be joined by plain concatenation. An empty folder means the
    // current directory, so "." is measured instead.
    if (!FBaseFolder.isEmpty() && !FBaseFolder.endsWith(QLatin1Char('/')))
        FBaseFolder += QLatin1Char('/');
    FMaxNameBytes = maxFileNameBytes(FBaseFolder.isEmpty() ? QStringLiteral(".") : FBaseFolder);
    Clear();
}

void TAttachmentInfo::Clear()
{
    FSaveToFileName.clear();
    FLongFileName.clear();
    FFileName.clear();
    FTitle.clear();
}

namespace {
bool pathTaken(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links, so a link pointing nowhere would read as free; isSymLink catches
    // that case.
    return info.exists() || info.isSymLink(); // a dangling link is taken too
}
} // namespace

QString TAttachmentInfo::freePath(const QString& name)
{
    // A name the file system does not take is shortened (extension kept), leaving room for the
    // counter's digits.
    const auto candidate = [this, &name](int counter) {
        // Example: "a.pdf" with counter 2 gives "a2.pdf". When that is too long, the name is first
        // shortened to the limit minus the counter's digits, then numbered.
        const QString numbered = numberedFileName(name, counter);
        if (QFile::encodeName(numbered).size() <= FMaxNameBytes)
            return FBaseFolder + numbered;
        const int digits = counter == 0 ? 0 : int(QString::number(counter).size());
        return FBaseFolder + numberedFileName(shortenedFileName(name, FMaxNameBytes - digits), counter);
    };
    // The search starts where the last search for this name ended, not at 0. Each taken path it
    // skips is remembered with that name and counter, so pathVacated can send later searches back
    // to it.
    int counter = FNextCounter.value(name, 0);
    QString path = candidate(counter);
    while (pathTaken(path)) {
        FPassedOver[path].append({name, counter});
        ++counter;
        path = candidate(counter);
    }
    // The next search for this name starts at the counter returned here. By then the caller has
    // usually created that path, so the search moves past it.
    FNextCounter.insert(name, counter);
    return path;
}

void TAttachmentInfo::pathVacated(const QString& path)
{
    // Each search that skipped the freed path lowers its name's counter to the skipped value,
    // unless the counter is already lower.
    const QList<QPair<QString, int>> searches = FPassedOver.take(path);
    for (const auto& [name, counter] : searches) {
        auto it = FNextCounter.find(name);
        if (it != FNextCounter.end() && counter < it.value())
            it.value() = counter;
    }
}

QString TAttachmentInfo::GenerateSaveToFileName(const QString& AFileName)
{
    // The free path for the safe name becomes the file of the current attachment.
    FSaveToFileName = freePath(safeAttachmentFileName(AFileName));
    return FSaveToFileName;
}

void TAttachmentInfo::RecordWrittenFile(const QString& path)
{
    FWrittenFiles.append(path);
}

void TAttachmentInfo::RenameSavedAttachment()
{
    // Without a written file nothing is renamed, and the function returns before Clear, so the
    // names collected so far are kept.
    if (FSaveToFileName.isEmpty() || !QFileInfo::exists(FSaveToFileName))
        return;
    // The names are tried in order: the long file name, then the file name, then the title with
    // ".dat" added. Example: title "Q3" and no names give "Q3.dat".
    QString finalName = FLongFileName;
    if (finalName.isEmpty())
        finalName = FFileName;
    if (finalName.isEmpty() && !FTitle.isEmpty())
        finalName = FTitle + QLatin1String(".dat");
    const QString safeName = finalName.isEmpty() ? QString() : safeAttachmentFileName(finalName);
    // A file that already carries its final name stays (rather than moving to a numbered
    // variant of its own name).
    if (!safeName.isEmpty() && FBaseFolder + safeName != FSaveToFileName) {
        // The target comes from freePath like any other name, so an existing file is not
        // overwritten.
        const QString target = freePath(safeName);
        QFile written(FSaveToFileName);
        if (written.rename(target)) {
            // The written-files list gets the final name, and the counters that skipped the old
            // path are rolled back.
            const qsizetype i = FWrittenFiles.lastIndexOf(FSaveToFileName);
            if (i >= 0)
                FWrittenFiles[i] = target;
            pathVacated(FSaveToFileName);
        } else {
            // A failed rename leaves the file under its generated name and records a message.
            FRenameFailures << QStringLiteral("Cannot rename \"%1\" to \"%2\": %3")
                                   .arg(QFileInfo(FSaveToFileName).fileName(), QFileInfo(target).fileName(),
                                        written.errorString());
        }
    }
    // The names are cleared for the next attachment.
    Clear();
}

// ---------------------------------------------------------------------------------------------
// TTnefAttachmentParser

namespace {

// Thrown when a Parse has written as many files as it may.
struct FileLimit {};

std::unique_ptr<QFile> createSaveToFile(TAttachmentInfo& info, const char* name, int maxFiles)
{
    // With a positive maxFiles, reaching that count throws FileLimit, which Parse catches to stop
    // reading. A value of 0 or less sets no limit.
    if (maxFiles > 0 && info.WrittenFiles().size() >= maxFiles)
        throw FileLimit{};
    const QString path = info.GenerateSaveToFileName(QString::fromLatin1(name));
    auto file = std::make_unique<QFile>(path);
    // NewOnly makes the open fail if the path has appeared since freePath checked it, instead of
    // overwriting that file.
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw TnefError(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(path), file->errorString()));
    info.RecordWrittenFile(path);
    return file;
}

void finishFile(QFile& file)
{
    if (!file.flush())
        throw TnefError(QStringLiteral("Cannot write the file: %1").arg(file.errorString()));
    file.close();
}

// Only these three body properties produce files; nullptr makes messageProperty skip every other
// property.
const char* bodyFileName(TTnefPropertyId id)
{
    switch (id) {
    case piBody:
        return "Body.txt";
    case piBodyHtml:
        return "Body.html";
    case piRtfCompressed:
        return "RtfCompressed.dat";
    default:
        return nullptr;
    }
}

} // namespace

void TTnefAttachmentParser::Parse(QIODevice& ASource, const QString& ADestinationFolder, QStringList* AWrittenFiles)
{
    TAttachmentInfo info(ADestinationFolder);
    FFileLimitReached = false;
    FRenameFailures.clear();
    // The guard publishes the rename failures and the written names on every exit, including when
    // a TnefError leaves Parse. The names are file names only, without the folder.
    const auto publish = qScopeGuard([&] {
        FRenameFailures = info.RenameFailures();
        if (!AWrittenFiles)
            return;
        AWrittenFiles->clear();
        for (const QString& path : info.WrittenFiles())
            AWrittenFiles->append(QFileInfo(path).fileName());
    });
    TTnefReader reader(ASource);
    // Only FileLimit is caught here; any other exception leaves Parse after the guard has run.
    try {
        while (reader.NextAttribute()) {
            if (reader.AttributeLevel() == alMessage) {
                // The reader itself takes the version and the code page.
                if (reader.AttributeTag() != agMapiProperties)
                    continue;
                TMapiPropertiesAttribute attribute(reader);
                attribute.Load();
                while (attribute.PropertyReader().NextProperty())
                    messageProperty(attribute.PropertyReader(), info);
            } else {
                attachmentAttribute(reader, info);
            }
        }
    } catch (const FileLimit&) {
        FFileLimitReached = true; // the rest of the stream is not read
    }
    info.RenameSavedAttachment(); // the last attachment
}

void TTnefAttachmentParser::messageProperty(TTnefPropertyReader& properties, TAttachmentInfo& info)
{
    const TTnefPropertyTag& tag = *properties.PropertyTag();
    const char* fileName = bodyFileName(tag.Id());
    if (!fileName)
        return;
    const TTnefPropertyType type = tag.PropertyType();
    // A body has to be a string or binary property; any other type raises InvalidBodyFormat.
    if (!tag.HasKnownType() || (type != ptString8 && type != ptUnicode && type != ptBinary))
        raiseTnefError(TnefErrorText::InvalidBodyFormat);
    const std::unique_ptr<QFile> file = createSaveToFile(info, fileName, MaxFiles);
    // Compressed RTF goes through TMapiRtfCompressedProperty, and the text and HTML bodies through
    // the stream property.
    if (tag.Id() == piRtfCompressed) {
        TMapiRtfCompressedProperty body(properties, *file);
        body.Load();
    } else {
        TAttachStreamProperty body(properties, *file);
        body.Load();
    }
    finishFile(*file);
}

void TTnefAttachmentParser::attachmentAttribute(TTnefReader& reader, TAttachmentInfo& info)
{
    switch (reader.AttributeTag()) {
    case agAttachRenderData:
        // Opens each attachment: the previous one is complete.
        info.RenameSavedAttachment();
        break;
    case agAttachTitle: {
        TAttachTitleAttribute title(reader);
        title.Load();
        info.SetTitle(title.Title());
        break;
    }
    case agAttachData: {
        // The data is first written under the untitled name, and the later rename gives it its
        // final name.
        const std::unique_ptr<QFile> file = createSaveToFile(info, UntitledFileName, MaxFiles);
        TAttachDataAttribute data(reader, *file);
        data.Load();
        finishFile(*file);
        break;
    }
    case agAttachment: {
        TAttachmentAttribute attribute(reader);
        attribute.Load();
        while (attribute.PropertyReader().NextProperty())
            attachmentProperty(attribute.PropertyReader(), info);
        break;
    }
    default:
        break;
    }
}

void TTnefAttachmentParser::attachmentProperty(TTnefPropertyReader& properties, TAttachmentInfo& info)
{
    const TTnefPropertyTag& tag = *properties.PropertyTag();
    switch (tag.Id()) {
    // Names are only stored here. They are used when RenameSavedAttachment runs, whatever order
    // the data and name properties come in within the attachment.
    case piAttachFilename: {
        TAttachStringProperty name(properties);
        name.Load();
        info.SetFileName(name.Value());
        break;
    }
    case piAttachLongFilename: {
        TAttachStringProperty name(properties);
        name.Load();
        info.SetLongFileName(name.Value());
        break;
    }
    case piAttachData: {
        const std::unique_ptr<QFile> file = createSaveToFile(info, UntitledFileName, MaxFiles);
        if (tag.HasKnownType() && tag.PropertyType() == ptObject) {
            // An embedded object: its interface GUID comes first and is not part of the file.
            TAttachDataProperty data(properties, *file);
            data.Load();
        } else {
            // Plain bytes (ptBinary) carry no GUID: every byte belongs to the attachment.
            TAttachStreamProperty data(properties, *file);
            data.Load();
        }
        finishFile(*file);
        break;
    }
    default:
        break;
    }
}

} // namespace lark::tnef
