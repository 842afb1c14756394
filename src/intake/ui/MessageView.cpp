/*
 * Connects the MessageDisplay model to the main window's widgets. Each display signal runs a show
 * method that copies the model into the edits, the text view, the memos, the tabs or the page in
 * front. User edits and tab switches are written back to the display. The view owns one
 * AttachmentListBinder per attachment list. pageWidget and pageOf map pages to tab sheets, and
 * m_wanted keeps a requested page until its tab is visible.
 */
#include "MessageView.h"

#include "AttachmentListBinder.h"
#include "shell/ui/TFrmLarksp.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>

namespace lark::intake::ui {

MessageView::MessageView(shell::TFrmLarksp& window, IntakeHandlers& handlers, QObject* parent)
    : QObject(parent), m_window(window), m_display(handlers.display())
{
    shell::AppContext& ctx = window.ctx();
    m_list1 = new AttachmentListBinder(1, window.ListView1, ctx, m_display, handlers.attachments(), this);
    m_list2 = new AttachmentListBinder(2, window.ListView2, ctx, m_display, handlers.attachments(), this);

    connect(&m_display, &MessageDisplay::editsChanged, this, &MessageView::showEdits);
    // Index i of window.Edit is display edit i. textEdited fires only on user input, so the
    // setText calls in showEdits do not loop back.
    for (int i = 0; i < 8; ++i)
        connect(window.Edit[size_t(i)], &QLineEdit::textEdited, this, [this, i](const QString& t) { m_display.setEdit(i, t); });
    connect(&m_display, &MessageDisplay::editorChanged, this, &MessageView::showEditor);
    connect(&m_display, &MessageDisplay::editorVisibilityChanged, this, &MessageView::showEditorVisible);
    connect(&m_display, &MessageDisplay::memosChanged, this, &MessageView::showMemos);
    connect(&m_display, &MessageDisplay::tabsChanged, this, &MessageView::showTabs);
    connect(&m_display, &MessageDisplay::pageRequested, this, &MessageView::showPage);
    connect(window.PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        const MsgPage page = pageOf(m_window.PageControl1->widget(index));
        // When the Data page's memos were deferred, they are filled as the page is shown.
        if (page == MsgPage::Data && m_memosStale)
            showMemos();
        if (page != m_display.currentPage()) {
            // A page the user chose also becomes the wanted page, so a later showTabs does not
            // pull another page back to the front.
            m_wanted = page;
            m_display.setCurrentPage(page);
        }
    });

    // Copies the model in before any signal arrives, then tells the display which page is in
    // front.
    showEdits();
    showEditor();
    showMemos();
    showTabs();
    m_display.setCurrentPage(pageOf(window.PageControl1->currentWidget()));
}

QWidget* MessageView::pageWidget(MsgPage page) const
{
    switch (page) {
    case MsgPage::Html: return m_window.TabSheet4;
    case MsgPage::Attachments1: return m_window.TabSheet2;
    case MsgPage::Attachments2: return m_window.TabSheet5;
    case MsgPage::Header: return m_window.TabSheet1;
    case MsgPage::Parameters: return m_window.TabSheet3;
    case MsgPage::Data: return m_window.TabSheet6;
    case MsgPage::Other: return nullptr;
    }
    return nullptr;
}

MsgPage MessageView::pageOf(QWidget* widget) const
{
    // Other is not in this list, so a null widget or any widget other than the six sheets maps to
    // Other.
    for (MsgPage p : {MsgPage::Html, MsgPage::Attachments1, MsgPage::Attachments2, MsgPage::Header,
                      MsgPage::Parameters, MsgPage::Data})
        if (widget && pageWidget(p) == widget)
            return p;
    return MsgPage::Other;
}

void MessageView::showEdits()
{
    for (int i = 0; i < 8; ++i) {
        QLineEdit* e = m_window.Edit[size_t(i)];
        // Only a changed edit is set, so an unchanged one keeps its cursor instead of being moved
        // to position 0.
        if (e->text() != m_display.edit(i)) {
            e->setText(m_display.edit(i));
            e->setCursorPosition(0);
        }
    }
}

void MessageView::showEditor()
{
    m_window.Editor->setPlainText(m_display.editorText());
}

void MessageView::showEditorVisible(bool visible)
{
    // Hidden while a drag is over the upper pane: the drop label shows on the info colour.
    m_window.Editor->setVisible(visible);
    m_window.Panel1->setBackgroundRole(visible ? QPalette::Button : QPalette::ToolTipBase);
}

void MessageView::showMemos()
{
    // The page "Data" is hidden: for a huge file its text views are filled when it is shown, not
    // for every message (a text view of a huge header takes many times the file's size).
    qsizetype size = 0;
    for (const QString& line : m_display.Memo1)
        size += line.size() + 1;
    constexpr qsizetype kEagerChars = 2 * 1024 * 1024;
    // Only Memo1 counts, each line plus one for its newline. With 3 million characters and Data
    // not in front, both memos are cleared and left stale.
    if (size > kEagerChars && m_window.PageControl1->currentWidget() != m_window.TabSheet6) {
        m_window.Memo1->clear();
        m_window.Memo2->clear();
        // Two empty memos have nothing to fill later, so they are not marked stale.
        m_memosStale = !m_display.Memo1.isEmpty() || !m_display.Memo2.isEmpty();
        return;
    }
    m_memosStale = false;
    m_window.Memo1->setPlainText(m_display.Memo1.join(QLatin1Char('\n')));
    m_window.Memo2->setPlainText(m_display.Memo2.join(QLatin1Char('\n')));
}

void MessageView::showTabs()
{
    // Only these three tabs can be hidden by the display.
    for (MsgPage p : {MsgPage::Html, MsgPage::Attachments1, MsgPage::Attachments2})
        m_window.setTabVisible(pageWidget(p), m_display.tabVisible(p));
    // A page asked for before its tab was shown comes to the front now.
    if (QWidget* wanted = pageWidget(m_wanted); wanted && m_window.isTabVisible(wanted)
        && m_window.PageControl1->currentWidget() != wanted)
        m_window.showPage(wanted);
}

void MessageView::showPage(MsgPage page)
{
    m_wanted = page;
    QWidget* w = pageWidget(page);
    if (!w)
        return;
    if (page == MsgPage::Html)
        m_window.setStayOnTop(false);
    // A hidden tab is not brought forward now; m_wanted, set above, makes showTabs bring it
    // forward once the tab is shown.
    if (m_window.isTabVisible(w))
        m_window.showPage(w);
}

} // namespace lark::intake::ui
