/*
 * Handles the commands on the list of stored messages: showing, deleting and exporting the current
 * row, and saving the shown message. Each takes the application context from the TDm_Ldb, gets its
 * key from the list's current row, and talks to the user through the context's dialogs and status
 * bar. Showing a row records in shownStored its key and the two header texts displayed with it.
 * MessageSaveExecute compares these with what is shown now to choose between exporting the stored
 * file and saving the display's own file.
 */
#include "RowActions.h"

#include "DmLdb.h"
#include "StoredMessages.h"

#include "platform/AtomicFile.h"
#include "platform/Delay.h"
#include "shell/AppContext.h"
#include "shell/ModeWord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lark::store {

namespace {

// Reports a failed fetch the way the display and the export do.
void reportFetchError(shell::AppContext& ctx, const Error& e)
{
    // kSelectError gets an informational message with kSetDatabaseFile on a second line; any other
    // code is shown as an error.
    if (e.code == kSelectError)
        ctx.dialogs().message(e.text + QStringLiteral("\r\n") + kSetDatabaseFile);
    else
        ctx.dialogs().error(e.text);
}

QString shownMessageId(shell::AppContext& ctx)
{
    // edits[0] holds the shown message's id text; without a shownMessage callback nothing counts
    // as shown and the result is empty.
    return ctx.shownMessage ? ctx.shownMessage().edits[0] : QString();
}

void removeIfExists(const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        QFile::remove(path);
}

} // namespace

// Three labelled lines (subject, date, sender), each ended by CR LF, then the question.
QString deleteQuestion(const QString& subject, const QString& dateTime, const QString& sender)
{
    return QStringLiteral("【件名】：") + subject + QStringLiteral("\r\n") + QStringLiteral("【日時】：") + dateTime
           + QStringLiteral("\r\n") + QStringLiteral("【送信者】：") + sender + QStringLiteral("\r\n")
           + QStringLiteral("このメールデータを削除しますか?");
}

void DispMsgDatExecute(TDm_Ldb& dm)
{
    shell::AppContext& ctx = dm.ctx();
    // The counter is reset and the stored-shown mode is set before the list is checked, so both
    // happen even when the list is closed or has no current row.
    ctx.MsgReadCounter = 0;
    shell::setMode(ctx.pmode, shell::kModeStoredShown);
    MessageListModel& list = dm.FDTbl1();
    if (!list.isOpen())
        return;
    const ListRow* row = list.current();
    if (!row) {
        ctx.dialogs().message(kRowReadErrorDisplay);
        return;
    }
    const MessageKey key = row->key();
    // Only the id is compared: when the current row's id is already shown, its page is brought to
    // the front and nothing is fetched.
    if (shownMessageId(ctx) == key.id) {
        if (ctx.bringShownPageToFront)
            ctx.bringShownPageToFront();
        return;
    }
    ctx.setStatus(2, kReadingStoredMessage);
    Result<FetchedFile> fetched = fetchStoredFile(dm.FD_Message(), key, ctx.workingFolder());
    if (!fetched) {
        reportFetchError(ctx, fetched.error());
        return;
    }
    // The fetched copy in the working folder becomes awk_MessageFile before the reader runs.
    ctx.awk_MessageFile = fetched->path;
    const QString ext = QFileInfo(fetched->path).suffix();
    if (ext.compare(QLatin1String("eml"), Qt::CaseInsensitive) == 0) {
        if (ctx.readEmlFile)
            ctx.readEmlFile(fetched->path);
    } else if (ext.compare(QLatin1String("msg"), Qt::CaseInsensitive) == 0) {
        if (ctx.readMsgFile)
            ctx.readMsgFile(fetched->path);
    } else {
        // An unknown suffix is reported, but shownStored is still recorded and MessageSave is
        // still enabled below.
        ctx.dialogs().message(kNotAMailFile);
    }
    const shell::ShownMessage shown = ctx.shownMessage ? ctx.shownMessage() : shell::ShownMessage{};
    // edits[0] and edits[1] are read after the reader ran; MessageSaveExecute exports the stored
    // file only while these same texts are still shown.
    dm.shownStored = TDm_Ldb::ShownStored{key, shown.edits[0], shown.edits[1]};
    // The working copies are removed once read; removeIfExists skips an empty path and a file that
    // no longer exists.
    removeIfExists(ctx.awk_MessageFile);
    removeIfExists(ctx.mwk_MessageFile);
    removeIfExists(fetched->path);
    ctx.actions().enable(QStringLiteral("MessageSave"));
}

void DelMsgDatExecute(TDm_Ldb& dm)
{
    shell::AppContext& ctx = dm.ctx();
    shell::setMode(ctx.pmode, shell::kModeStoredShown);
    MessageListModel& list = dm.FDTbl1();
    if (!list.isOpen())
        return;
    const ListRow* row = list.current();
    if (!row)
        return;
    const MessageKey key = row->key();
    // The question shows the date in the stored text form, and the subject and sender as the row
    // holds them.
    const QString question = deleteQuestion(row->value(ListField::MessageSubject), formatMessageDate(key.date),
                                            row->value(ListField::SenderName));
    // Yes is the default answer; any other answer cancels with a status message.
    if (ctx.dialogs().confirm(question, platform::Answer::Yes) != platform::Answer::Yes) {
        ctx.setStatus(2, kDeleteCancelled);
        return;
    }
    if (Status s = deleteStoredMessage(dm.FD_Message(), key); !s)
        ctx.dialogs().message(s.errorText() + QStringLiteral("\r\n") + kDeleteFailed);
    else
        ctx.setStatus(2, kDeleted);

    // The list is closed and reopened after a short Delay whether or not the delete succeeded, so
    // it shows the table as it now stands; the row actions are then updated for the new current
    // row.
    list.close();
    platform::Delay(100);
    if (Status s = list.open(); !s)
        ctx.dialogs().error(s.errorText());
    dm.updateRowActions();
}

namespace {

// Writes the stored file of key to a file the user chooses, under a name built from the
// pattern ExpFileName. The stored bytes go straight to the chosen file: no copy is left in the
// working folder, and awk_MessageFile keeps naming the shown message's working copy.
void exportStoredMessage(TDm_Ldb& dm, const MessageKey& key, const QString& subject, const QString& pattern)
{
    shell::AppContext& ctx = dm.ctx();
    Result<StoredFile> stored = readStoredFile(dm.FD_Message(), key);
    if (!stored) {
        reportFetchError(ctx, stored.error());
        return;
    }
    const QString fileName = safeStoredFileName(stored->fileName, stored->fileExt);

    platform::FileDialogOptions o;
    o.filters = {saveDialogFilter(stored->fileExt)};
    // The default suffix drops one leading dot: ".eml" gives "eml", and an extension without a dot
    // is kept whole.
    o.defaultSuffix = QString(stored->fileExt).remove(0, stored->fileExt.startsWith(QLatin1Char('.')) ? 1 : 0);
    QString folder = ctx.settings.mlStorePath;
    // Trailing slashes are trimmed, but a folder of one character is left alone: "a/b//" becomes
    // "a/b" and "/" stays "/".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    o.initialFolder = folder;
    o.fileName = exportFileName(pattern, subject, key.date, fileName);
    o.confirmOverwrite = true;
    const std::optional<QString> target = ctx.dialogs().saveFile(o);
    if (!target)
        return;
    // The %s in kCopyFailed is replaced by the error text. Unlike MessageSaveExecute, this path
    // does not change mlStorePath.
    if (Status s = platform::writeFileAtomically(*target, stored->data); !s)
        ctx.dialogs().message(QString(kCopyFailed).replace(QStringLiteral("%s"), s.errorText()));
    else
        ctx.setStatus(2, kSaved);
}

} // namespace

void ExprtMsgFileExecute(TDm_Ldb& dm)
{
    shell::AppContext& ctx = dm.ctx();
    // The pattern is read before the list is checked, with kDefaultExportPattern passed to
    // valueOrSet for ExpFileName.
    const QString pattern = ctx.params().valueOrSet(QStringLiteral("ExpFileName"), kDefaultExportPattern);
    MessageListModel& list = dm.FDTbl1();
    if (!list.isOpen())
        return;
    const ListRow* row = list.current();
    if (!row) {
        ctx.dialogs().message(kRowReadErrorExport);
        return;
    }
    exportStoredMessage(dm, row->key(), row->value(ListField::MessageSubject), pattern);
}

void MessageSaveExecute(TDm_Ldb& dm)
{
    shell::AppContext& ctx = dm.ctx();
    // A stored message is shown: it is exported (not the list's current row, which may have
    // moved on, and also when the list has been closed since).
    const std::optional<TDm_Ldb::ShownStored>& stored = dm.shownStored;
    const shell::ShownMessage shown = ctx.shownMessage ? ctx.shownMessage() : shell::ShownMessage{};
    // Four things must all hold: stored-shown mode, a recorded shown message, and the same id and
    // date texts still on display.
    if (shell::hasMode(ctx.pmode, shell::kModeStoredShown) && stored && shown.edits[0] == stored->idText
        && shown.edits[1] == stored->dateText) {
        const QString pattern = ctx.params().valueOrSet(QStringLiteral("ExpFileName"), kDefaultExportPattern);
        Result<std::optional<QString>> subject = storedSubject(dm.FD_Message(), stored->key);
        // A failed lookup, or one that finds no subject, exports under an empty subject instead of
        // stopping.
        exportStoredMessage(dm, stored->key, subject && *subject ? **subject : QString(), pattern);
        return;
    }
    platform::FileDialogOptions o;
    o.initialFolder = ctx.settings.mlStorePath;
    o.fileName = QFileInfo(ctx.MessageFile).fileName();
    o.confirmOverwrite = true;
    const std::optional<QString> target = ctx.dialogs().saveFile(o);
    if (!target)
        return;
    // The chosen folder is remembered before the file is written, even if the write then fails.
    ctx.settings.mlStorePath = QFileInfo(*target).absolutePath();
    Status s;
    // When a file backs the display it is copied as is. Otherwise the shown text is written as
    // UTF-8, taken from dataMemoText when that is set, else from the editor text, else empty.
    if (!ctx.MessageFile.isEmpty() && QFileInfo(ctx.MessageFile).isFile()) {
        s = copyFileReplacing(ctx.MessageFile, *target);
    } else {
        const QString text = ctx.dataMemoText ? ctx.dataMemoText()
                             : ctx.shownMessage ? ctx.shownMessage().editorText
                                                : QString();
        s = platform::writeFileAtomically(*target, text.toUtf8());
    }
    if (!s.ok())
        ctx.dialogs().message(QString(kCopyFailed).replace(QStringLiteral("%s"), s.errorText()));
}

} // namespace lark::store
