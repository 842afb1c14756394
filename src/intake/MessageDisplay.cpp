/*
 * The widget-free model of the shown message. Setters store the new value and emit a signal for
 * the view; several of them emit only when the value really changes, so repeated updates cause no
 * redraw. The two attachment lists sit in a two-slot array chosen by idx, so any list number other
 * than 2 addresses list 1.
 */
#include "MessageDisplay.h"

#include "NameCleaning.h"
#include "TextCodec.h"

namespace lark::intake {

// Uses the listed part when partIndex is in range and that part is an attachment. Otherwise, as
// for an unpacked file with partIndex -1 or a stale index, it takes the first attachment with the
// caption.
const MimePart* partBehindEntry(const MimeMessage* message, const ListEntry& entry)
{
    if (message && entry.partIndex >= 0 && entry.partIndex < message->parts().size()) {
        const MimePart& part = message->parts()[entry.partIndex];
        if (part.isAttachment())
            return &part;
    }
    return findAttachmentByCaption(message, entry.caption);
}

MessageDisplay::MessageDisplay(QObject* parent) : QObject(parent) {}

void MessageDisplay::setEdit(int index, const QString& textIn)
{
    // Single-line fields: a control character (a NUL in a Message-ID) would be stored in the
    // message key and make the message unreachable by that key.
    const QString text = withoutControlCharacters(textIn);
    // Indices outside 0..7 are ignored without a notice. The comparison uses the cleaned text, so
    // setting the same text after cleaning emits nothing.
    if (index < 0 || index >= 8 || m_edits[size_t(index)] == text)
        return;
    m_edits[size_t(index)] = text;
    emit editsChanged();
}

void MessageDisplay::setMemos(const QStringList& memo1, const QStringList& memo2, const QByteArray& cutSource)
{
    // cutSource is stored before the equality check, so it is updated even when the memo lines are
    // unchanged.
    m_cutSource = cutSource;
    if (Memo1 == memo1 && Memo2 == memo2)
        return;
    Memo1 = memo1;
    Memo2 = memo2;
    emit memosChanged();
}

QString MessageDisplay::memo1Text() const
{
    // The whole file is decoded as UTF-8 and split with the same splitLines, then joined with
    // "\n", matching the form of Memo1.
    if (!m_cutSource.isEmpty())
        return splitLines(QString::fromUtf8(m_cutSource)).join(QLatin1Char('\n'));
    return Memo1.join(QLatin1Char('\n'));
}

void MessageDisplay::clearEditor()
{
    if (m_editor.isEmpty())
        return;
    m_editor.clear();
    emit editorChanged();
}

void MessageDisplay::appendEditorLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    m_editor.append(lines);
    emit editorChanged();
}

void MessageDisplay::setEditorText(const QString& text)
{
    // Always emits, even when the text is the same as before.
    m_editor = splitLines(text);
    emit editorChanged();
}

void MessageDisplay::setEditorVisible(bool on)
{
    if (m_editorVisible == on)
        return;
    m_editorVisible = on;
    emit editorVisibilityChanged(on);
}

void MessageDisplay::showHtml(const QString& html, double zoomFactor)
{
    m_hasHtml = true;
    m_html = html;
    m_zoom = zoomFactor;
    emit htmlChanged();
}

void MessageDisplay::closeHtml()
{
    // htmlChanged fires only if HTML was shown. htmlClosed always fires, so the view closes its
    // web view even when nothing was loaded.
    const bool had = m_hasHtml;
    m_hasHtml = false;
    m_html.clear();
    if (had)
        emit htmlChanged();
    emit htmlClosed();
}

QStringList MessageDisplay::captions(int list) const
{
    QStringList out;
    for (const ListEntry& e : entries(list))
        out << e.caption;
    return out;
}

void MessageDisplay::addEntry(int list, const QString& caption, int imageIndex, int partIndex)
{
    m_lists[idx(list)].entries.append({caption, imageIndex, partIndex});
    emit listChanged(list);
}

void MessageDisplay::addEntries(int list, const QList<ListEntry>& entries)
{
    if (entries.isEmpty())
        return;
    m_lists[idx(list)].entries.append(entries);
    emit listChanged(list);
}

void MessageDisplay::clearList(int list)
{
    // An already empty list emits nothing. Otherwise the selection resets to -1 and listChanged
    // comes before entriesRemoved.
    List& l = m_lists[idx(list)];
    if (l.entries.isEmpty())
        return;
    l.entries.clear();
    l.selected = -1;
    emit listChanged(list);
    emit entriesRemoved(list);
}

const ListEntry* MessageDisplay::selected(int list) const
{
    const List& l = m_lists[idx(list)];
    // A selection index that no longer fits the entries gives nullptr instead of a dangling entry.
    return (l.selected >= 0 && l.selected < l.entries.size()) ? &l.entries[l.selected] : nullptr;
}

void MessageDisplay::setSelected(int list, int index)
{
    List& l = m_lists[idx(list)];
    // Any out-of-range index clears the selection: setSelected(1, 99) on a 3-entry list sets -1.
    if (index < 0 || index >= l.entries.size())
        index = -1;
    if (l.selected == index)
        return;
    l.selected = index;
    emit selectionChanged(list, index);
}

void MessageDisplay::setFileDetails(int list, std::shared_ptr<TFileAssociationDetails> details)
{
    m_lists[idx(list)].details = std::move(details);
    emit listChanged(list);
}

bool MessageDisplay::tabVisible(MsgPage page) const
{
    // Pages other than HTML and the two attachment lists are always reported visible;
    // setTabVisible ignores them.
    switch (page) {
    case MsgPage::Html: return m_tabHtml;
    case MsgPage::Attachments1: return m_tabAtt1;
    case MsgPage::Attachments2: return m_tabAtt2;
    default: return true;
    }
}

void MessageDisplay::setTabVisible(MsgPage page, bool on)
{
    bool* flag = nullptr;
    switch (page) {
    case MsgPage::Html: flag = &m_tabHtml; break;
    case MsgPage::Attachments1: flag = &m_tabAtt1; break;
    case MsgPage::Attachments2: flag = &m_tabAtt2; break;
    default: return;
    }
    if (*flag == on)
        return;
    *flag = on;
    emit tabsChanged();
}

void MessageDisplay::setCurrentPage(MsgPage page)
{
    // Emits even when the page does not change, so the view brings the page forward again.
    m_page = page;
    emit pageRequested(page);
}

// mailFile stays empty for the caller to fill.
shell::ShownMessage MessageDisplay::shownMessage(int mdatType) const
{
    shell::ShownMessage s;
    s.edits = m_edits;
    s.mdatType = mdatType;
    s.editorText = editorText();
    return s;
}

} // namespace lark::intake
