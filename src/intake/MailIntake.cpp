/*
 * Takes mail files in from the open-file dialog or from drops and shows each one through the eml
 * or msg reader. When several files arrive, the user is asked once whether to store them all in a
 * batch. Each shown file is then stored, through the BatchStoreRun or the DBUpdate action, before
 * the next file replaces it. m_batch exists only during one intake: askBatch creates it at the
 * first store and finishBatch releases it after its summary. MessageSave and DBUpdate are enabled
 * or disabled according to whether the current file is shown.
 */
#include "MailIntake.h"

#include "IntakeTexts.h"
#include "WorkingFolder.h"
#include "platform/Delay.h"
#include "shell/ModeWord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lark::intake {

namespace {

// Block size for copying a dropped stream into the working folder: 128 KiB per read.
constexpr qint64 kCopyBlock = 131072;

// The extension of the file-name part only, dot included, in lower case. "C:/a.b/Mail.EML" gives
// ".eml", "x.tar.gz" gives ".gz", and a name without a dot gives an empty string.
QString lowerSuffix(const QString& name)
{
    const QString file = QFileInfo(name).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : file.mid(dot).toLower();
}

} // namespace

// The list order fixes the filter indices that settings.mlFilterIndex stores and hands back to the
// dialog.
QList<platform::FileFilter> messageOpenFilters()
{
    return {{QStringLiteral("テキストファイル (*.txt)"), QStringLiteral("*.txt")},
            {QStringLiteral("E-Mailファイル(*.eml)"), QStringLiteral("*.eml")},
            {QStringLiteral("Outlook-Msgファイル(*.msg)"), QStringLiteral("*.msg")},
            {QStringLiteral("ASCファイル(*.asc)"), QStringLiteral("*.asc")},
            {QStringLiteral("DATファイル(*.dat)"), QStringLiteral("*.dat")},
            {QStringLiteral("全てのファイル(*.*)"), QStringLiteral("*.*")}};
}

// The list counts as open by the context's listIsOpen callback when one is installed, otherwise by
// the kModeListOpen bit in pmode. A context leaveListMode routine replaces all of the steps below.
void MailIntake::leaveListMode()
{
    const bool open = m_ctx.listIsOpen ? m_ctx.listIsOpen() : shell::hasMode(m_ctx.pmode, shell::kModeListOpen);
    if (!open)
        return;
    if (m_ctx.leaveListMode) {
        m_ctx.leaveListMode();
        return;
    }
    // Without the archive's own routine: the action states of the disconnected list.
    auto& a = m_ctx.actions();
    shell::clearMode(m_ctx.pmode, shell::kModeListOpen);
    a.check(QStringLiteral("DBConnect"), false);
    for (const char* name : {"DispMsgDat", "DelMsgDat", "ExprtMsgFile", "SetListFontSize"})
        a.disable(QString::fromLatin1(name));
    if (m_ctx.closeListWindow)
        m_ctx.closeListWindow();
    if (a.enabled(QStringLiteral("DBUpdate")))
        a.disable(QStringLiteral("DBUpdate"));
}

// The default answer is No, so dismissing the question keeps the per-file store question. Yes
// creates the run and records step 1 for the first file, which is already on display when the
// question comes.
bool MailIntake::askBatch(int total, const QString& firstFile)
{
    if (m_ctx.dialogs().confirm(texts::kBatchQuestion, platform::Answer::No) != platform::Answer::Yes)
        return false;
    m_batch = std::make_unique<BatchStoreRun>(m_ctx, total, makeBatchProgress ? makeBatchProgress() : nullptr);
    m_batch->step(1, firstFile);
    return true;
}

// In a batch the shown file goes to the run without a question. Otherwise the store question, with
// Yes as default, shows remaining, the count of files not yet stored or refused.
void MailIntake::settle(bool batch, int remaining, const QString& fileName)
{
    if (batch) {
        if (m_batch)
            m_batch->store(fileName);
        else
            m_ctx.actions().execute(QStringLiteral("DBUpdate"));
        return;
    }
    if (m_ctx.dialogs().confirm(texts::storeQuestion(remaining, fileName), platform::Answer::Yes)
        == platform::Answer::Yes)
        m_ctx.actions().execute(QStringLiteral("DBUpdate"));
}

// Inside a batch a refusal is recorded in the run instead of showing a message box, so the batch
// is not interrupted for each bad file.
void MailIntake::refuse(const QString& fileName, const QString& reason)
{
    if (m_batch)
        m_batch->refuse(fileName, reason);
    else
        m_ctx.dialogs().message(reason);
}

// Moving the run out first leaves m_batch empty while finish runs; the run is destroyed when this
// function returns.
void MailIntake::finishBatch(int notTaken)
{
    if (!m_batch)
        return;
    const std::unique_ptr<BatchStoreRun> run = std::move(m_batch);
    run->finish(notTaken);
}

// Clears kModeStoredShown because the shown message now comes from a file, not from the archive.
void MailIntake::readEml(const QString& path)
{
    // The shown message comes from a file now, not from the archive.
    shell::clearMode(m_ctx.pmode, shell::kModeStoredShown);
    m_reader.ReadEmlFile(path);
}

// Also false when no readMsgFile callback is installed on the context.
bool MailIntake::readMsg(const QString& path)
{
    shell::clearMode(m_ctx.pmode, shell::kModeStoredShown);
    return m_ctx.readMsgFile && m_ctx.readMsgFile(path);
}

void MailIntake::MessageOpen()
{
    auto& a = m_ctx.actions();
    // 1. leave the file backup mode
    if (a.checked(QStringLiteral("DBBackup"))) {
        a.check(QStringLiteral("DBBackup"), false);
        if (m_ctx.leaveBackupMode)
            m_ctx.leaveBackupMode();
    }
    // 2. - 4.
    m_ctx.setStatus(0, QString());
    m_ctx.setStatus(2, QString());
    platform::FileDialogOptions options;
    if (!m_ctx.settings.mlReadPath.isEmpty())
        options.initialFolder = m_ctx.settings.mlReadPath;
    options.filterIndex = m_ctx.settings.mlFilterIndex;
    options.filters = messageOpenFilters();
    options.multiple = true;
    // The display is emptied and list mode is left before the dialog opens, so a cancel leaves an
    // empty display with the remembered folder and filter unchanged.
    m_reader.ClearMsgDisp();
    leaveListMode();

    // 5. the dialog
    const std::optional<platform::FileDialogResult> chosen = m_ctx.dialogs().openFiles(options);
    if (!chosen || chosen->files.isEmpty())
        return;

    // 6.
    m_display.setTabVisible(MsgPage::Attachments1, false);
    m_display.setTabVisible(MsgPage::Attachments2, false);
    m_ctx.settings.mlFilterIndex = chosen->filterIndex;
    // The folder of the first chosen file becomes the dialog's starting folder next time.
    m_ctx.settings.mlReadPath = QFileInfo(chosen->files.first()).absolutePath();

    // 7. - 9.
    const QStringList files = chosen->files;
    // remaining counts files not yet stored or refused. shown tells whether a file is on display
    // and waiting to be stored; its starting value is only read from the second pass on, after the
    // first file has set it.
    const int n = int(files.size());
    const bool several = n > 1;
    int remaining = n;
    bool batch = false;
    bool shown = several;
    int notTaken = 0;
    // Each pass first stores the previous file if it is still shown, then shows file i. With three
    // ".eml" files and no batch, pass 2 asks about file 1 (remaining 3), pass 3 asks about file 2
    // (remaining 2), and file 3 is asked about after the loop (remaining 1).
    for (int i = 0; i < n; ++i) {
        if (shown && i > 0) {
            // the previous file is still shown: store it now
            const QString previous = QFileInfo(m_ctx.MessageFile).fileName();
            // The batch question comes only before the first store. Once any file has been
            // refused, remaining is below n and no batch question is asked during this intake.
            if (!batch && remaining == n)
                batch = askBatch(n, previous);
            settle(batch, remaining, previous);
            --remaining;
            // After a cancel, file i and every file after it are not taken: with n = 5 and a
            // cancel during pass 2 (i = 2), 3 are not taken. shown is cleared so the store after
            // the loop is skipped.
            if (m_batch && m_batch->cancelled()) {
                notTaken = n - i;
                shown = false;
                break;
            }
        }
        if (m_batch)
            m_batch->step(i + 1, QFileInfo(files[i]).fileName());
        m_display.clearList(1);
        m_display.clearList(2);
        m_display.clearEditor();
        m_ctx.MessageFile = files[i];
        const QString ext = lowerSuffix(m_ctx.MessageFile);
        if (ext == QLatin1String(".eml")) {
            // awk_MessageFile is cleared so that shownMessage reports the original file as the
            // mail file.
            m_ctx.awk_MessageFile.clear();
            readEml(m_ctx.MessageFile);
            a.enable(QStringLiteral("MessageSave"));
            a.enable(QStringLiteral("DBUpdate"));
            shown = true;
        } else if (ext == QLatin1String(".msg")) {
            // A ".msg" is read from a copy of the same name in the working folder. The
            // remove-and-copy is skipped when the chosen file already is that copy, since removing
            // it would delete the source.
            QDir().mkpath(m_ctx.workingFolder());
            m_ctx.awk_MessageFile = QDir(m_ctx.workingFolder()).filePath(QFileInfo(m_ctx.MessageFile).fileName());
            if (QFileInfo(m_ctx.awk_MessageFile).absoluteFilePath() != QFileInfo(m_ctx.MessageFile).absoluteFilePath()) {
                QFile::remove(m_ctx.awk_MessageFile);
                QFile::copy(m_ctx.MessageFile, m_ctx.awk_MessageFile);
            }
            platform::Delay(msgCopyDelayMs);
            shown = readMsg(m_ctx.awk_MessageFile);
            if (shown) {
                a.enable(QStringLiteral("MessageSave"));
                a.enable(QStringLiteral("DBUpdate"));
            } else {
                // Nothing of it is shown: nothing may be stored under it (a batch counts it as failed).
                a.disable(QStringLiteral("MessageSave"));
                a.disable(QStringLiteral("DBUpdate"));
                // Only a batch records this failure here; outside a batch no message box is shown
                // at this point.
                if (m_batch)
                    m_batch->refuse(QFileInfo(m_ctx.MessageFile).fileName(), texts::kDropUnreadable);
                --remaining;
            }
        } else {
            // Any other extension is refused and DBUpdate is disabled; MessageSave keeps its
            // state.
            refuse(QFileInfo(m_ctx.MessageFile).fileName(), texts::kNotMailFile);
            a.disable(QStringLiteral("DBUpdate"));
            shown = false;
            --remaining;
        }
    }
    // The last file shown is stored here. A single file is never asked about in this method.
    if (several && shown)
        settle(batch, remaining, QFileInfo(m_ctx.MessageFile).fileName());
    finishBatch(notTaken);
}

void MailIntake::dragOver()
{
    m_display.setEditorVisible(false);
}

void MailIntake::dragLeave()
{
    m_display.setEditorVisible(true);
}

void MailIntake::drop(const QList<DroppedItem>& items)
{
    // 1.
    m_reader.ClearMsgDisp();
    leaveListMode();
    m_ctx.setStatus(2, QString());
    // 2.
    const int n = int(items.size());
    // An empty drop just brings back the Editor that dragOver hid.
    if (n == 0) {
        m_display.setEditorVisible(true);
        return;
    }
    int remaining = n;
    bool batch = false;
    auto& a = m_ctx.actions();
    QDir().mkpath(m_ctx.workingFolder());
    // 3.
    int notTaken = 0;
    for (int i = 0; i < n; ++i) {
        m_display.clearList(1);
        m_display.clearList(2);
        m_display.clearEditor();
        const QString& name = items[i].name;
        if (m_batch)
            m_batch->step(i + 1, QFileInfo(name).fileName());
        const QString ext = lowerSuffix(name);
        // Unlike MessageOpen, the first unsupported item ends the whole drop. With 4 items where
        // the second is ".txt", the last 2 are not taken.
        if (ext != QLatin1String(".eml") && ext != QLatin1String(".msg")) {
            refuse(QFileInfo(name).fileName(), texts::kNotMailFile);
            notTaken = n - i - 1; // the remaining files are not taken
            break;
        }
        // The name comes from outside: only a plain file name inside the working folder.
        m_ctx.awk_MessageFile = workingPath(m_ctx.workingFolder(), QFileInfo(name).fileName().isEmpty()
                                                                       ? name
                                                                       : QFileInfo(name).fileName());
        QIODevice* in = items[i].contents.get();
        // A stream that cannot be opened is no stream: the file is not shown.
        if (in && !in->isOpen() && !in->open(QIODevice::ReadOnly))
            in = nullptr;
        // A file dropped from the working folder itself is its own working copy already.
        const auto* source = qobject_cast<const QFile*>(in);
        // When the stream is a QFile already at the target path, a truncating copy onto itself
        // would empty it, so the copy is skipped.
        const bool sameFile = source
            && QFileInfo(source->fileName()).absoluteFilePath() == QFileInfo(m_ctx.awk_MessageFile).absoluteFilePath();
        if (!sameFile) {
            QFile out(m_ctx.awk_MessageFile);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate) && in) {
                // Seekable streams are rewound so that a partly read stream is copied whole;
                // sequential streams are copied from their current position.
                if (!in->isSequential())
                    in->seek(0);
                for (;;) {
                    // An empty block ends the copy, whether it comes from the end of the data or
                    // from a read error.
                    const QByteArray block = in->read(kCopyBlock);
                    if (block.isEmpty())
                        break;
                    out.write(block);
                }
            }
        }
        if (in)
            in->close();
        if (!in) {
            refuse(QFileInfo(m_ctx.awk_MessageFile).fileName(), texts::kDropUnreadable);
            --remaining;
            continue;
        }
        if (ext == QLatin1String(".eml")) {
            readEml(m_ctx.awk_MessageFile);
        } else if (!readMsg(m_ctx.awk_MessageFile)) {
            // Not shown: nothing may be stored under it (a batch counts it as failed).
            a.disable(QStringLiteral("MessageSave"));
            a.disable(QStringLiteral("DBUpdate"));
            if (m_batch)
                m_batch->refuse(QFileInfo(m_ctx.awk_MessageFile).fileName(), texts::kDropUnreadable);
            --remaining;
            continue;
        }
        a.enable(QStringLiteral("DBUpdate"));
        a.enable(QStringLiteral("MessageSave"));
        // With several items, each shown item is stored right away, with the Editor made visible
        // so the message can be seen during the question.
        if (n > 1) {
            m_display.setEditorVisible(true);
            const QString shownName = QFileInfo(m_ctx.awk_MessageFile).fileName();
            if (!batch && remaining == n)
                batch = askBatch(n, shownName);
            settle(batch, remaining, shownName);
            --remaining;
            if (m_batch && m_batch->cancelled()) {
                // The current item has already been stored, so only the items after it count as
                // not taken.
                notTaken = n - i - 1;
                break;
            }
        }
    }
    // 4.
    m_display.setEditorVisible(true);
    finishBatch(notTaken);
}

} // namespace lark::intake
