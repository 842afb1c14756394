/*
 * Unpacks the TNEF attachments of the first list into the second-level folder and lists the files
 * they hold in the second list. DecryptTnefA1 compares the first list with the entries, message
 * and second-list count kept from the last run, so it either extends that run or calls startOver
 * and unpacks everything again. unpackEntry writes each TNEF part to the working folder, unpacks
 * it and appends the resulting files. Notes about the file limit and failed renames collect in
 * m_notes until takeNotes hands them over. The file count, the limit note and the entry list reset
 * only in startOver, while the extraction count keeps growing.
 */
#include "TnefExtraction.h"

#include "FileAssociationDetails.h"
#include "WorkingFolder.h"
#include "tnef/TnefExtract.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <utility>

namespace lark::intake {

namespace {

bool sameEntry(const ListEntry& a, const ListEntry& b)
{
    return a.caption == b.caption && a.partIndex == b.partIndex;
}

// Status panel 2 notes.
QString fileLimitNote(int limit)
{
    return QStringLiteral("TNEF の展開ファイル数が上限 (%1) に達したため残りは展開していません").arg(limit);
}
QString renameFailedNote(const QString& failure)
{
    return QStringLiteral("TNEF 添付ファイルの名前を付けられませんでした: %1").arg(failure);
}

bool isTnefPart(const MimePart* part)
{
    return part && part->contentType.contains(QLatin1String("application/ms-tnef"), Qt::CaseInsensitive);
}

} // namespace

bool TnefExtraction::isTnefEntry(const QString& caption) const
{
    // A caption whose part carries the application/ms-tnef type counts, whatever its name.
    if (isTnefPart(findAttachmentByCaption(m_display.IdMessage1.get(), caption)))
        return true;
    return caption.compare(QLatin1String("winmail.dat"), Qt::CaseInsensitive) == 0;
}

QStringList TnefExtraction::takeNotes()
{
    return std::exchange(m_notes, {});
}

void TnefExtraction::startOver()
{
    // Clears the folder and the list, so files from an earlier message or run are not listed
    // again.
    const QString second = m_ctx.secondLevelFolder();
    if (QFileInfo::exists(second))
        (void)deleteFolderReporting(m_ctx, second);
    m_display.clearList(2);
    m_display.IdMessage1A.reset(); // the second list now holds unpacked files
    m_message = m_display.IdMessage1;
    m_done.clear();
    m_listed = 0;
    m_files = 0;
    m_limitNoted = false;
}

Status TnefExtraction::DecryptTnefA1()
{
    QDir().mkpath(m_ctx.workingFolder());
    const QList<ListEntry> entries = m_display.entries(1);

    // Only what was added to the first list since the last run is new, as long as the message,
    // the entries already unpacked and the second list are those of that run.
    const std::shared_ptr<MimeMessage> message = m_message.lock();
    // Example: the last run unpacked 2 entries and left 5 files in the second list. Now there are
    // 3 entries and the second list still holds 5, so only the third entry is unpacked. A second
    // list holding files while IdMessage1A is set no longer holds this run's unpacked files.
    bool grown = message && message == m_display.IdMessage1 && entries.size() > m_done.size()
                 && m_display.count(2) == m_listed && (m_listed == 0 || m_display.IdMessage1A == nullptr);
    // The old entries must still be the first entries, in the same order, or the run starts over.
    for (qsizetype i = 0; grown && i < m_done.size(); ++i)
        grown = sameEntry(entries[i], m_done[i]);
    if (!grown)
        startOver();

    m_display.setTabVisible(MsgPage::Attachments1, true);
    m_ctx.actions().disable(QStringLiteral("SavetoDisk"));
    m_ctx.actions().disable(QStringLiteral("OpenWith"));

    for (qsizetype i = m_done.size(); i < entries.size(); ++i) {
        // The entry is recorded before it is unpacked, so a later growing run does not try a
        // failed entry again.
        m_done.append(entries[i]);
        const Status s = unpackEntry(entries[i]);
        // Updated after every entry, even a failing one, so the next run's count check matches
        // what the list really holds.
        m_listed = m_display.count(2);
        if (!s.ok())
            return s;
    }
    return Ok{};
}

Status TnefExtraction::unpackEntry(const ListEntry& entry)
{
    // Only TNEF entries are unpacked: a document listed before winmail.dat is not a TNEF stream
    // and must not end the action.
    const MimePart* part = partBehindEntry(m_display.IdMessage1.get(), entry);
    if (!isTnefPart(part) && !isTnefEntry(entry.caption))
        return Ok{};
    if (m_files >= maxFilesPerMessage) {
        // The note appears once per message, because m_limitNoted resets only in startOver.
        if (!m_limitNoted) {
            m_notes << fileLimitNote(maxFilesPerMessage);
            m_limitNoted = true;
        }
        return Ok{};
    }
    const QString tnefFile = attachmentPath(m_ctx, m_ctx.workingFolder(), entry.caption);
    // An entry matched only by the winmail.dat name has no part, so the decoder reads whatever
    // file is already at that path.
    if (part) {
        const Status written = writeFileBytes(tnefFile, part->content);
        if (!written.ok())
            return written;
    }
    const QString second = m_ctx.secondLevelFolder();
    tnef::TnefExtractReport report;
    ++m_extractions;
    const Result<QStringList> unpacked =
        tnef::extractTnef(tnefFile, second, maxFilesPerMessage - m_files, &report);
    for (const QString& failure : report.renameFailures)
        m_notes << renameFailedNote(failure);
    if (report.fileLimitReached && !m_limitNoted) {
        m_notes << fileLimitNote(maxFilesPerMessage);
        m_limitNoted = true;
    }
    if (!unpacked.ok())
        return makeError(unpacked.errorText());

    // The files are listed together: one icon lookup and one change of the list per part.
    auto details = m_display.fileDetails(2);
    QList<ListEntry> added;
    int counter = m_display.count(2);
    for (const QString& name : unpacked.value()) {
        // Every unpacked name counts toward the limit, including folders, which are then skipped
        // and not listed.
        ++m_files;
        if (QFileInfo(QDir(second).filePath(name)).isDir())
            continue;
        if (!details) {
            // Created only when the first file is to be listed, so a part that yields only folders
            // leaves the list's details unset.
            details = std::make_shared<TFileAssociationDetails>(m_ctx.CDpi);
            m_display.setFileDetails(2, details);
        }
        details->AddFile(name);
        if (extensionOf(name).isEmpty())
            details->AddExtension(QStringLiteral(".dat"));
        // Numbering continues from the list's current size: if the list holds 3 entries, the new
        // files get 3, 4 and so on.
        added.append({name, counter++, -1});
    }
    if (added.isEmpty())
        return Ok{};
    m_display.setTabVisible(MsgPage::Attachments2, true);
    m_display.setCurrentPage(MsgPage::Attachments2);
    if (listIcons)
        details->GetFileIconsAndDescriptions();
    m_display.addEntries(2, added);
    // Lets the display show the new entries before the next entry is unpacked.
    QCoreApplication::processEvents();
    return Ok{};
}

} // namespace lark::intake
