/*
 * Decrypts OpenPGP data for display or saving by running an external gpg program on files in the
 * working folder. Each operation writes the armored input to a file, picks one of the runners and
 * passes runAndWait a handler. runAndWait starts gpg and waits until the run ends or a watchdog
 * fires. The handler reads the output while it exists; then both files are deleted. The decrypted
 * message is kept in the display's IdMessage1A, which also backs the second attachment list, and
 * resultText and fallbackSplit pull its readable text. The shared context carries the input and
 * output paths, the status line and TerminateState across these steps.
 */
#include "GpgDecryption.h"

#include "FileAssociationDetails.h"
#include "HtmlPage.h"
#include "IntakeTexts.h"
#include "TextCodec.h"
#include "WorkingFolder.h"
#include "platform/Delay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace lark::intake {

namespace {

const QString kBegin = QStringLiteral("-----BEGIN PGP MESSAGE-----");
constexpr int kMaxShownHeader = 1000;
const QString kSaveDone = QStringLiteral("保存完了");
const QString kCopyFileError = QStringLiteral("Error executing copyFile %1");
const QString kCopyDialogTitle = QStringLiteral("復号したファイルの保存");

// Returns empty bytes when the file cannot be opened, which a caller cannot tell apart from an
// empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool isHeaderLine(const QString& line)
{
    // A field name is printable ASCII from 0x21 to 0x7E except the colon, and is followed by a
    // colon; a line starting with whitespace is a folded continuation and counts too.
    static const QRegularExpression field(QStringLiteral("^[!-9;-~]+:"));
    return !line.isEmpty() && (line.front().isSpace() || field.match(line).hasMatch());
}

} // namespace

// Takes the text between the first line holding the delimiter and the next such line, then decodes
// as base64 what follows the word "base64" in that section. Returns nullopt when the delimiter
// never appears or the section has no "base64"; the decoded bytes are read as UTF-8.
std::optional<QString> fallbackSplit(const QStringList& bodyLines, const QString& delimiter)
{
    bool opened = false;
    QStringList section;
    for (const QString& line : bodyLines) {
        if (!opened) {
            // Lines up to and including the first delimiter line are skipped; only the lines after
            // it form the section.
            opened = line.contains(delimiter, Qt::CaseInsensitive);
            continue;
        }
        if (line.contains(delimiter, Qt::CaseInsensitive))
            break;
        section << line;
    }
    if (!opened)
        return std::nullopt;
    // The added trailing newline is the one character chop(1) removes below.
    const QString text = section.join(QLatin1Char('\n')) + QLatin1Char('\n');
    const qsizetype at = text.indexOf(QLatin1String("base64"));
    if (at < 0)
        return std::nullopt;
    // 6 is the length of "base64"; from "Content-Transfer-Encoding: base64" only the end of that
    // line and the lines after it are left.
    QString payload = text.mid(at + 6);
    payload.chop(1);
    // Header lines that follow the transfer-encoding line (up to the empty line that ends
    // them) are not payload.
    QStringList rest = payload.split(QLatin1Char('\n'));
    int i = 1; // rest[0] is the remainder of the "base64" line
    while (i < rest.size() && isHeaderLine(rest[i]))
        ++i;
    // The payload is cut to what follows only when the header lines end in an empty line;
    // otherwise everything after "base64" is decoded as it is.
    if (i < rest.size() && rest[i].trimmed().isEmpty())
        payload = rest.mid(i + 1).join(QLatin1Char('\n'));
    return QString::fromUtf8(QByteArray::fromBase64(payload.toLatin1()));
}

// Shared through a shared_ptr between the wait loop, the watchdog and the process callback, so a
// callback that fires after runAndWait returned still writes to live memory.
struct GpgDecryption::RunState {
    bool ended = false;
    bool watchdog = false;
    bool hasOutput = false;
    ProcessEnd end;
};

GpgDecryption::GpgDecryption(shell::AppContext& ctx, MessageDisplay& display, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_display(display),
      m_run1inline(new GpgProcessRunner(QStringLiteral("JvCreateProcess1inline"), this)),
      m_run1(new GpgProcessRunner(QStringLiteral("JvCreateProcess1"), this)),
      m_run3(new GpgProcessRunner(QStringLiteral("JvCreateProcess3"), this)),
      m_run4(new GpgProcessRunner(QStringLiteral("JvCreateProcess4"), this)),
      m_run2inline(new GpgProcessRunner(QStringLiteral("JvCreateProcess2inline"), this))
{
}

// An unset GPGPath means gpg is searched on PATH; a set value is used only when it names an
// existing file, and the empty result tells callers that gpg is not usable.
QString GpgDecryption::usableGpgPath() const
{
    const QString value = m_ctx.params().value(QStringLiteral("GPGPath"));
    if (shell::ParameterTable::isNotSet(value))
        return QStandardPaths::findExecutable(QStringLiteral("gpg")); // where gpg lives here

    const QString path = value.trimmed();
    return QFileInfo(path).isFile() ? path : QString();
}

// The last line of gpg's error output, trimmed and cut to 200 characters; empty when gpg wrote
// nothing to it.
QString GpgDecryption::failureReason(const ProcessEnd& end)
{
    if (!end.started)
        return texts::kProgramNotStarted;
    const QStringList lines = splitLines(end.errorOutput.trimmed());
    return lines.isEmpty() ? QString() : lines.last().trimmed().left(200);
}

void GpgDecryption::runAndWait(GpgProcessRunner* runner, const QString& gpgPath, const GpgRunFiles& files,
                               const QString& statusText, EndHandler handler)
{
    m_ctx.MLItemFileStr = files.input;
    m_ctx.DcrMLItemFileStr = files.output;
    // gpg asks before it replaces a file; the output must not exist before the run.
    QFile::remove(files.output);
    m_ctx.setStatus(2, statusText);
    // TerminateState stays false while gpg runs; the callback or the watchdog sets it to true.
    m_ctx.TerminateState = false;

    auto state = std::make_shared<RunState>();
    QTimer watchdog;
    watchdog.setInterval(watchdogIntervalMs);
    // After its first firing the watchdog only tells the user and sets TerminateState; its flag
    // also ends the wait loop below.
    connect(&watchdog, &QTimer::timeout, this, [this, state] {
        if (state->ended || state->watchdog)
            return;
        state->watchdog = true;
        m_ctx.dialogs().message(texts::kWatchdog);
        m_ctx.TerminateState = true;
    });
    // The callback may run after this object is gone; the QPointer makes it do nothing then.
    QPointer<GpgDecryption> self(this);
    runner->start(gpgPath, GpgProcessRunner::decryptArguments(files.output, files.input),
                  [self, state, files, handler](const ProcessEnd& end) {
                      if (!self)
                          return;
                      const bool hasOutput = QFileInfo::exists(files.output);
                      // The handler runs before the files are removed, so it can still read the
                      // output; the text it returns becomes the status line.
                      const QString statusAfter = handler(files, hasOutput, end);
                      QFile::remove(files.output);
                      QFile::remove(files.input);
                      self->m_ctx.setStatus(2, statusAfter);
                      self->m_ctx.TerminateState = true;
                      state->hasOutput = hasOutput;
                      state->end = end;
                      state->ended = true;
                  });
    watchdog.start();
    // Blocks the caller in 10 ms steps until the callback marks the run as ended or the watchdog
    // has fired.
    while (!state->ended && !state->watchdog)
        platform::Delay(10);
    watchdog.stop();

    // No output file means failure: the message adds gpg's error output, up to 500 characters, or
    // says that gpg did not start.
    if (state->ended && !state->hasOutput) {
        // gpg ended without writing anything (wrong key, damaged data, no gpg at all).
        QString text = texts::kDecryptFailed;
        const QString why = state->end.started ? state->end.errorOutput.trimmed().left(500) : texts::kProgramNotStarted;
        if (!why.isEmpty())
            text += QStringLiteral("\r\n") + why;
        m_ctx.dialogs().message(text);
        return;
    }
    m_ctx.dialogs().message(texts::kDecryptDone);
}

bool GpgDecryption::displayDecrypt(Variant variant, const QStringList& armoredLines, const QStringList& shownLines,
                                   const QString& mailFile, bool jis)
{
    // Cleared first, so lastDisplayFailure after this call holds only this run's reason.
    m_displayFailure.clear();
    const QString folder = m_ctx.workingFolder();
    QDir().mkpath(folder);
    const QString base = QFileInfo(mailFile).completeBaseName();
    GpgRunFiles files;
    // The input is named after the mail file, e.g. "msg.eml" gives "msg_armor.asc"; the output
    // uses the selected first-list entry's caption, or else the mail file's base name, with .txt.
    files.input = attachmentPath(m_ctx, folder, base + QStringLiteral("_armor.asc"));
    const ListEntry* sel = m_display.selected(1);
    files.output = attachmentPath(m_ctx, folder, QStringLiteral("Dcr_")
                                      + (sel ? changeFileExt(sel->caption, QStringLiteral(".txt"))
                                             : base + QStringLiteral(".txt")));
    m_ctx.MLItemFileStr = files.input;
    m_ctx.DcrMLItemFileStr = files.output;
    (void)writeFileBytes(files.input, (armoredLines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());

    const QString gpg = usableGpgPath();
    // Returning false tells the reader to stop; the armored lines stay visible, and the reason is
    // kept, shown in a message and put in the status.
    if (gpg.isEmpty()) {
        QFile::remove(files.input);
        const QString& text = variant == Variant::InlinePart ? texts::kGpg2PathNotSet : texts::kGpgPathNotSet;
        // Nothing can decrypt it: the armored text stays readable as it is.
        m_display.setEditorText(shownLines.join(QLatin1Char('\n')));
        m_displayFailure = text;
        m_ctx.dialogs().message(text);
        m_ctx.setStatus(2, text);
        return false;
    }
    runAndWait(variant == Variant::InlinePart ? m_run1inline : m_run1, gpg, files, texts::kGpgStatusFullWidth,
               [this, jis, shownLines](const GpgRunFiles& f, bool hasOutput, const ProcessEnd& end) {
                   if (hasOutput) {
                       m_display.setEditorText(
                           decodeText(readFile(f.output), jis ? QStringLiteral("ISO-2022-JP") : QStringLiteral("UTF-8")));
                       return QString();
                   }
                   // No key, damaged data, a gpg error: the armored text as it is, and why.
                   m_display.setEditorText(shownLines.join(QLatin1Char('\n')));
                   const QString why = failureReason(end);
                   m_displayFailure = why.isEmpty() ? texts::kDecryptFailed : texts::kDecryptFailed + QStringLiteral("：") + why;
                   return m_displayFailure;
               });
    // Also true after a failed decryption: the reader goes on, and the failure text is left in
    // m_displayFailure.
    return true;
}

// The input keeps the caption's name in the working folder; the output is "Dcr_" plus the caption
// with its extension changed to .txt.
GpgRunFiles GpgDecryption::filesFor(const QString& caption)
{
    const QString folder = m_ctx.workingFolder();
    QDir().mkpath(folder);
    const GpgRunFiles files{attachmentPath(m_ctx, folder, caption),
                            attachmentPath(m_ctx, folder, QStringLiteral("Dcr_") + changeFileExt(caption, QStringLiteral(".txt")))};
    m_ctx.MLItemFileStr = files.input;
    m_ctx.DcrMLItemFileStr = files.output;
    return files;
}

// Writes the entry's part to the input file and parses it again; only data whose header block
// holds the armor start line passes. Otherwise the header (cut to 1000 characters) and a not-gpg
// message are shown, and the input is deleted.
bool GpgDecryption::writeAndProbe(const ListEntry& entry, const QString& input)
{
    // Removed first, so a file left from an earlier run is not probed when the entry has no part
    // behind it.
    QFile::remove(input);
    if (const MimePart* part = partBehindEntry(m_display.IdMessage1.get(), entry)) {
        const Status written = writeFileBytes(input, part->content);
        if (!written.ok()) {
            m_ctx.dialogs().error(written.errorText());
            return false;
        }
    }
    IdMessage2 = MimeMessage::fromFile(input);
    const QString header = IdMessage2 ? IdMessage2->headerBlock() : QString();
    if (header.contains(kBegin))
        return true;
    if (!header.isEmpty())
        m_ctx.dialogs().message(header.size() > kMaxShownHeader ? header.left(kMaxShownHeader) + QStringLiteral("…")
                                                                 : header);
    m_ctx.dialogs().message(texts::kNotGpgData);
    QFile::remove(input);
    return false;
}

void GpgDecryption::takeDecryptedMessage(const QString& output, bool fillList)
{
    // Replaced even when the list is not filled, so resultText reads this run's result.
    m_display.IdMessage1A = MimeMessage::fromFile(output);
    if (!fillList || !m_display.IdMessage1A || !m_display.IdMessage1A->hasParts())
        return;
    auto details = std::make_shared<TFileAssociationDetails>(m_ctx.CDpi);
    m_display.setFileDetails(2, details);
    int counter = 0;
    for (qsizetype i = 0; i < m_display.IdMessage1A->parts().size(); ++i) {
        MimePart& part = m_display.IdMessage1A->parts()[i];
        if (!part.isAttachment())
            continue;
        m_display.setCurrentPage(MsgPage::Attachments2);
        if (part.fileName.isEmpty())
            part.fileName = QStringLiteral("ver.dat");
        // A name holding OpenPGP_signature is always listed as a dat entry, whatever its
        // extension; the missing dot is added when the lookup runs.
        QString ext = part.fileName.contains(QLatin1String("OpenPGP_signature")) ? QStringLiteral("dat")
                                                                                : extensionOf(part.fileName);
        if (ext.isEmpty())
            ext = QStringLiteral(".dat");
        details->AddExtension(ext);
        // Refreshed after every entry, so the image index stays equal to the list index; the
        // per-object cache keeps each refresh cheap.
        details->GetFileIconsAndDescriptions();
        m_display.notifyIconsChanged(2);
        m_display.setTabVisible(MsgPage::Attachments2, true);
        m_display.addEntry(2, part.fileName, counter++, int(i));
    }
}

// With parts, the first text part is the result (only a text/plain one when plainOnly). A
// single-part message goes through fallbackSplit with the DLMTDStr1 delimiter, and its whole
// content is used when no base64 section is found.
QString GpgDecryption::resultText(bool plainOnly) const
{
    const MimeMessage* m = m_display.IdMessage1A.get();
    if (!m)
        return {};
    if (m->hasParts()) {
        for (const MimePart& p : m->parts())
            if (p.isText() && (!plainOnly || p.contentType.contains(QLatin1String("text/plain"))))
                return p.text();
        return {};
    }
    const QString delimiter = m_ctx.params().valueOrSet(QStringLiteral("DLMTDStr1"), QStringLiteral("--=-="));
    (void)m_ctx.params().valueOrSet(QStringLiteral("DLMTDStr2"), QStringLiteral("=-="));
    const std::optional<QString> split = fallbackSplit(splitLines(m->contentText()), delimiter);
    return split ? *split : m->contentText();
}

void GpgDecryption::saveResult(const QString& proposedFrom, const QString& result)
{
    platform::FileDialogOptions options;
    options.defaultSuffix = QStringLiteral("txt");
    options.fileName = changeFileExt(SafeFileName(proposedFrom), QStringLiteral(".txt"));
    options.confirmOverwrite = true;
    const std::optional<QString> chosen = m_ctx.dialogs().saveFile(options);
    if (!chosen)
        return;
    const QStringList lines = splitLines(result);
    // An empty result writes an empty file; otherwise every line is written with a trailing
    // newline.
    const QByteArray bytes = lines.isEmpty() ? QByteArray() : (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    const Status written = writeFileBytes(*chosen, bytes);
    if (!written.ok())
        m_ctx.dialogs().error(written.errorText());
}

bool GpgDecryption::copyDecryptedFile(const QString& caption, const QString& output)
{
    platform::FileDialogOptions options;
    options.title = kCopyDialogTitle;
    // "report.pdf.gpg" was "report.pdf" before it was encrypted.
    const QString ext = extensionOf(caption);
    // Cut by the length of extensionOf, so a caption without an extension is proposed whole.
    options.fileName = SafeFileName(caption.left(caption.size() - ext.size()));
    options.confirmOverwrite = true;
    const std::optional<QString> chosen = m_ctx.dialogs().saveFile(options);
    if (!chosen)
        return false;
    if (QFileInfo(*chosen).absoluteFilePath() == QFileInfo(output).absoluteFilePath()) {
        // The run deletes that file when this handler returns.
        m_ctx.dialogs().error(kCopyFileError.arg(QStringLiteral("%1 is removed after the decryption").arg(*chosen)));
        return false;
    }
    QFile target(*chosen);
    // An existing target is removed first because QFile::copy does not overwrite.
    if (target.exists() && !target.remove()) {
        m_ctx.dialogs().error(kCopyFileError.arg(target.errorString()));
        return false;
    }
    QFile source(output);
    if (!source.copy(*chosen)) {
        m_ctx.dialogs().error(kCopyFileError.arg(source.errorString()));
        return false;
    }
    return true;
}

void GpgDecryption::DecryptGpg()
{
    // Only the first attachment list has a decrypt action; on any other page nothing happens.
    if (m_display.currentPage() == MsgPage::Attachments1)
        DecryptGpgA1();
}

void GpgDecryption::SaveToDiskDGpg()
{
    if (m_display.currentPage() == MsgPage::Attachments1)
        SaveToDiskD1Gpg();
    else if (m_display.currentPage() == MsgPage::Attachments2)
        SaveToDiskD2Gpg();
}

void GpgDecryption::DecryptGpgA1()
{
    const ListEntry* sel = m_display.selected(1);
    // A caption holding kUntitledAttachment is reported as already decrypted and gpg is not run.
    if (sel && sel->caption.contains(texts::kUntitledAttachment)) {
        m_ctx.setStatus(2, texts::kAlreadyDecrypted);
        return;
    }
    const QString caption = sel ? sel->caption : QString();
    m_display.clearEditor();
    m_display.clearList(2);
    m_display.setTabVisible(MsgPage::Attachments1, true);
    m_ctx.actions().disable(QStringLiteral("SavetoDisk"));
    m_ctx.actions().disable(QStringLiteral("OpenWith"));
    // The display is reset before the selection check, so with nothing selected the editor and the
    // second list are still left empty.
    if (!sel)
        return;
    const GpgRunFiles files = filesFor(caption);
    if (!writeAndProbe(*sel, files.input))
        return;
    const QString gpg = usableGpgPath();
    if (gpg.isEmpty()) {
        QFile::remove(files.input);
        m_ctx.dialogs().message(texts::kGpgPathNotSet);
        return;
    }
    runAndWait(m_run3, gpg, files, texts::kGpgStatusAscii,
               [this](const GpgRunFiles& f, bool hasOutput, const ProcessEnd&) { return showDecryptedOutput(f, hasOutput); });
}

QString GpgDecryption::showDecryptedOutput(const GpgRunFiles& f, bool hasOutput)
{
    m_display.clearList(2);
    // The zoom is read before the output check and is used only for an HTML part.
    const double zoom = readZoomParameters(m_ctx);
    if (!hasOutput)
        return QString();
    takeDecryptedMessage(f.output, true);
    const MimeMessage* m = m_display.IdMessage1A.get();
    // Only the first text part is shown: an HTML part through the HTML page, any other text part
    // in the editor.
    if (m && m->hasParts()) {
        for (const MimePart& p : m->parts()) {
            if (!p.isText())
                continue;
            if (p.contentType.contains(QLatin1String("text/html"))) {
                showHtmlPage(m_ctx, m_display, p.text(), zoom);
            } else {
                m_display.clearEditor();
                m_display.appendEditorLines(p.lines());
            }
            break;
        }
        return QString();
    }
    m_display.clearEditor();
    m_display.appendEditorLines(splitLines(resultText(false)));
    return QString();
}

bool GpgDecryption::displayDecryptPart(const QByteArray& armored, const QString& caption)
{
    const GpgRunFiles files = filesFor(caption);
    const Status written = writeFileBytes(files.input, armored);
    if (!written.ok()) {
        m_ctx.dialogs().error(written.errorText());
        // A write failure returns true so the caller goes on; only an unusable gpg returns false.
        return true;
    }
    const QString gpg = usableGpgPath();
    if (gpg.isEmpty()) {
        QFile::remove(files.input);
        m_ctx.dialogs().message(texts::kGpgPathNotSet);
        return false;
    }
    runAndWait(m_run1, gpg, files, texts::kGpgStatusFullWidth,
               [this](const GpgRunFiles& f, bool hasOutput, const ProcessEnd&) { return showDecryptedOutput(f, hasOutput); });
    return true;
}

void GpgDecryption::SaveToDiskD1Gpg()
{
    for (const char* name : {"SavetoDisk", "SaveToDiskA2", "OpenWith", "OpenWithA2"})
        m_ctx.actions().disable(QString::fromLatin1(name));
    const ListEntry* sel = m_display.selected(1);
    if (!sel)
        return;
    const QString caption = sel->caption;
    const GpgRunFiles files = filesFor(caption);
    // With an empty first list the probe is skipped, and gpg runs on whatever the input path
    // holds.
    if (m_display.count(1) > 0 && !writeAndProbe(*sel, files.input))
        return;
    const QString gpg = usableGpgPath();
    if (gpg.isEmpty()) {
        QFile::remove(files.input);
        m_ctx.dialogs().message(texts::kGpgPathNotSet);
        return;
    }
    runAndWait(m_run4, gpg, files, texts::kGpgStatusFullWidth, [this, caption](const GpgRunFiles& f, bool hasOutput, const ProcessEnd&) {
        m_display.clearList(2);
        if (!hasOutput)
            return QString(); // nothing was decrypted: nothing to offer for saving
        takeDecryptedMessage(f.output, true);
        // plainOnly: only a text/plain part is offered for saving, never an HTML one.
        saveResult(caption, resultText(true));
        return QString();
    });
}

void GpgDecryption::SaveToDiskD2Gpg()
{
    for (const char* name : {"SavetoDisk", "OpenWith", "OpenWithA1"})
        m_ctx.actions().disable(QString::fromLatin1(name));
    const ListEntry* sel = m_display.selected(2);
    if (!sel)
        return;
    const QString caption = sel->caption;
    const GpgRunFiles files = filesFor(caption);
    // Only captions ending in .asc, .gpg or .pgp are decrypted from the second list.
    if (!hasEncryptedExtension(caption)) {
        m_ctx.dialogs().message(texts::kNotEncryptedFile);
        return;
    }
    // Removed before writing, so a copy from the TNEF folder, which QFile::copy would not write
    // over an existing file, lands on a fresh path.
    QFile::remove(files.input);
    const MimePart* part = nullptr;
    if (m_display.IdMessage1A)
        for (const MimePart& p : m_display.IdMessage1A->parts())
            if (p.isAttachment() && p.fileName == caption) {
                part = &p;
                break;
            }
    if (part) {
        const Status written = writeFileBytes(files.input, part->content);
        if (!written.ok()) {
            m_ctx.dialogs().error(written.errorText());
            return;
        }
    } else {
        // An entry unpacked from a TNEF attachment lies in "2nd".
        const QString unpacked = QDir(m_ctx.secondLevelFolder()).filePath(safeWorkingName(caption));
        if (QFileInfo(unpacked).isFile())
            QFile::copy(unpacked, files.input);
    }
    const QString gpg = usableGpgPath();
    if (gpg.isEmpty()) {
        QFile::remove(files.input);
        m_ctx.dialogs().message(texts::kGpgPathNotSet);
        return;
    }
    runAndWait(m_run2inline, gpg, files, texts::kGpgStatusFullWidth,
               [this, caption](const GpgRunFiles& f, bool hasOutput, const ProcessEnd&) {
                   if (!hasOutput)
                       return QString();
                   // The decrypted entry's own message; IdMessage1A keeps backing ListView2.
                   const std::shared_ptr<MimeMessage> keep = m_display.IdMessage1A;
                   // Swapped in only for resultText, which reads IdMessage1A, and restored before
                   // the save dialog opens.
                   m_display.IdMessage1A = MimeMessage::fromFile(f.output);
                   const QString result = resultText(true);
                   m_display.IdMessage1A = keep;
                   saveResult(caption, result);
                   // The text is saved first, then the raw decrypted file is copied while it still
                   // exists; kSaveDone becomes the status only when the copy succeeds.
                   return copyDecryptedFile(caption, f.output) ? kSaveDone : QString();
               });
}

} // namespace lark::intake
