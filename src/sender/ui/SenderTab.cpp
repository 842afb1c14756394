// The tab "Mail 送信": sender fields, the template buttons, the body editor MEditor with its
// pop-up menu and the send sub-tabs. The window's font bar formats MEditor while the mode is on
// (BodyFontTarget).
#include "SenderUi.h"
#include "SenderButtons.h"

#include "sender/SenderController.h"
#include "sender/SenderState.h"
#include "shell/ui/TFrmLarksp.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace lark::sender::ui {

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return senderButton(parent, name, caption);
}

// A menu item that shows one of the window's actions under its own caption.
QAction* itemFor(QAction* target, const QString& caption, QObject* parent)
{
    // Enabled state is copied at once and again on every changed signal of the target, and
    // triggering the proxy triggers the target. The connections are tied to p, so they end when p
    // is deleted with its menu.
    auto* p = new QAction(caption, parent);
    auto sync = [p, target] { p->setEnabled(target->isEnabled()); };
    sync();
    QObject::connect(target, &QAction::changed, p, sync);
    QObject::connect(p, &QAction::triggered, target, &QAction::trigger);
    return p;
}

} // namespace

// Fills TabSheet8 top to bottom: a fixed-height header with three fields and the template buttons,
// then a splitter of the body editor and the send sub-tabs.
void SenderView::buildTab()
{
    QWidget* tab = m_w.TabSheet8;
    auto* l = new QVBoxLayout(tab);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    Panel18 = new QWidget(tab);
    Panel18->setObjectName(QStringLiteral("Panel18"));
    // The header height scales with f(): at f() = 1.5 it is 147 pixels.
    Panel18->setFixedHeight(int(98 * f()));
    auto* g = new QGridLayout(Panel18);
    g->setContentsMargins(4, 4, 4, 4);
    g->setVerticalSpacing(2);
    auto field = [&](int row, const char* name, const QString& label) {
        auto* lab = new QLabel(label, Panel18);
        auto* e = new QLineEdit(Panel18);
        e->setObjectName(QString::fromLatin1(name));
        // Each label is the buddy of its field, so a label shortcut moves focus to the field.
        lab->setBuddy(e);
        g->addWidget(lab, row, 0);
        g->addWidget(e, row, 1);
        return e;
    };
    Edit13 = field(0, "Edit13", QStringLiteral("送信元アドレス："));
    Edit15 = field(1, "Edit15", QStringLiteral("送信者名 :"));
    Edit14 = field(2, "Edit14", QStringLiteral("件名："));
    Button26 = button(Panel18, "Button26", QStringLiteral("規定のアプリで編集"));
    Button22 = button(Panel18, "Button22", QStringLiteral("読込"));
    Button23 = button(Panel18, "Button23", QStringLiteral("保存"));
    Button24 = button(Panel18, "Button24", QStringLiteral("クリア"));
    auto* bl = new QHBoxLayout;
    bl->setSpacing(2);
    bl->addWidget(Button22);
    bl->addWidget(Button23);
    bl->addWidget(Button24);
    g->addWidget(Button26, 0, 2);
    g->addLayout(bl, 1, 2);
    // Only the field column stretches; labels and buttons keep their natural widths.
    g->setColumnStretch(1, 1);
    l->addWidget(Panel18);

    TabSplit = new QSplitter(Qt::Horizontal, tab);
    TabSplit->setObjectName(QStringLiteral("TabSplit"));
    TabSplit->setChildrenCollapsible(false);
    MEditor = new QTextEdit(TabSplit);
    MEditor->setObjectName(QStringLiteral("MEditor"));
    // The editor works on the state's own body document, so text typed here is the body the state
    // holds, with no copying.
    MEditor->setDocument(&m_state.body);
    MEditor->setAcceptRichText(true);
    MEditor->setLineWrapMode(QTextEdit::NoWrap);
    MEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MEditor->setFont(QFont(QStringLiteral("Meiryo UI"), 9));
    MEditor->setMinimumWidth(120);
    MEditor->setMouseTracking(true);
    // Mouse moves and entries over the viewport reach eventFilter, which enables printing only
    // when the body has text.
    MEditor->viewport()->installEventFilter(this);
    PageControl2 = new QTabWidget(TabSplit);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->setMinimumWidth(120);
    MailerPage = new QWidget(PageControl2);
    MailerPage->setObjectName(QStringLiteral("MailerPage"));
    DirectPage = new QWidget(PageControl2);
    DirectPage->setObjectName(QStringLiteral("DirectPage"));
    // Tab order gives the mailer page index 0 and the direct page index 1, the values stored in
    // Mail_Tabindx.
    PageControl2->addTab(MailerPage, QStringLiteral("メーラー送信"));
    PageControl2->addTab(DirectPage, QStringLiteral("ダイレクト送信"));
    TabSplit->addWidget(MEditor);
    TabSplit->addWidget(PageControl2);
    TabSplit->setStretchFactor(0, 3);
    TabSplit->setStretchFactor(1, 1);
    l->addWidget(TabSplit, 1);
    tab->installEventFilter(this);
    buildEditorMenu();
}

void SenderView::buildEditorMenu()
{
    shell::ActionList& a = m_w.ctx().actions();
    MEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The custom menu replaces the editor's standard one; mapToGlobal below turns the click
    // position into screen coordinates for popup.
    auto* menu = new QMenu(MEditor);
    menu->setObjectName(QStringLiteral("PopupMenuMEditor"));
    // Print is a proxy item with its own caption and Ctrl+P, while the insert and edit entries
    // below are the window's actions added directly.
    QAction* print = itemFor(a.get(QStringLiteral("EditorPrint")), QStringLiteral("メッセージ・ボディ印刷 (&P)"), menu);
    print->setObjectName(QStringLiteral("MEditorPrint"));
    print->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    menu->addAction(print);
    menu->addSeparator();
    for (const char* name : {"InsertC1", "InsertC2", "InsertC3"})
        menu->addAction(a.get(QString::fromLatin1(name)));
    menu->addSeparator();
    menu->addAction(a.get(QStringLiteral("EditUndo1")));
    menu->addSeparator();
    for (const char* name : {"EditCut1", "EditCopy1", "EditPaste1"})
        menu->addAction(a.get(QString::fromLatin1(name)));
    menu->addSeparator();
    QAction* edit = menu->addAction(QStringLiteral("規定のアプリで編集 (&E)"));
    edit->setObjectName(QStringLiteral("MEditorOpenWith"));
    // Going through Button26's click runs the same handler as the button, including its disable
    // around the controller call.
    connect(edit, &QAction::triggered, Button26, &QPushButton::click);
    connect(MEditor, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(MEditor->mapToGlobal(p)); });
}

void SenderView::connectTab()
{
    // Fields are filled from state before the textChanged connections, so loading them does not
    // call the setters back.
    Edit13->setText(m_state.My_MailAddressStr);
    Edit15->setText(m_state.Msg_FromNameStr);
    Edit14->setText(m_state.My_MailSubjectStr);
    connect(Edit13, &QLineEdit::textChanged, &m_state, &SenderState::setMyMailAddress);
    connect(Edit15, &QLineEdit::textChanged, &m_state, &SenderState::setFromName);
    connect(Edit14, &QLineEdit::textChanged, &m_state, &SenderState::setSubject);
    // The stored tab index is clamped to the tabs that exist: with two tabs, 5 becomes 1 and -1
    // becomes 0.
    PageControl2->setCurrentIndex(qBound(0, m_state.Mail_Tabindx, PageControl2->count() - 1));
    connect(PageControl2, &QTabWidget::currentChanged, this, [this](int i) { m_state.Mail_Tabindx = i; });

    connect(Button22, &QPushButton::clicked, this, [this] {
        Button22->setEnabled(false);
        m_ctl.Button22Click();
        Button22->setEnabled(true);
    });
    connect(Button23, &QPushButton::clicked, this, [this] { m_ctl.Button23Click(); });
    connect(Button24, &QPushButton::clicked, this, [this] { m_ctl.Button24Click(); });
    connect(Button26, &QPushButton::clicked, this, [this] {
        Button26->setEnabled(false);
        m_ctl.Button26Click();
        // Repaints the editor once the controller's call returns.
        MEditor->viewport()->update();
        Button26->setEnabled(true);
    });

    shell::ActionList& a = m_w.ctx().actions();
    for (int n = 1; n <= 3; ++n) {
        // n is captured by value, so InsertC1, InsertC2 and InsertC3 insert placeholders 1, 2 and
        // 3.
        connect(a.get(QStringLiteral("InsertC%1").arg(n)), &QAction::triggered, this, [this, n] {
            // The cursor is a copy; setting it back moves the editor's caret to where
            // insertPlaceholder left it.
            QTextCursor c = MEditor->textCursor();
            SenderController::insertPlaceholder(c, n);
            MEditor->setTextCursor(c);
        });
    }
    // The window's edit actions act on MEditor; the same actions appear in its pop-up menu.
    connect(a.get(QStringLiteral("EditUndo1")), &QAction::triggered, MEditor, &QTextEdit::undo);
    connect(a.get(QStringLiteral("EditCut1")), &QAction::triggered, MEditor, &QTextEdit::cut);
    connect(a.get(QStringLiteral("EditCopy1")), &QAction::triggered, MEditor, &QTextEdit::copy);
    connect(a.get(QStringLiteral("EditPaste1")), &QAction::triggered, MEditor, &QTextEdit::paste);
}

} // namespace lark::sender::ui
