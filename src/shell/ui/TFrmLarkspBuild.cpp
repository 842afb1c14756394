// Building the main window's controls: menus, bars, the top panel, the tabs and the status bar.
#include "FontBar.h"
#include "Icons.h"
#include "TFrmLarksp.h"

#include "shell/Styles.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace lark::shell {

namespace {

// Colours of the colour box: the standard and the extended colours with their names. Values are
// colour numbers as the settings file stores them (blue in the high byte, red in the low byte).
struct NamedColour {
    const char* name;
    int value;
};
const NamedColour kColours[] = {
    {"Black", 0x000000}, {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000}, {"Purple", 0x800080}, {"Teal", 0x808000}, {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF}, {"Lime", 0x00FF00}, {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000}, {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
    {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xF0CAA6}, {"Cream", 0xF0FBFF}, {"Med Gray", 0xA4A0A0},
};

} // namespace

// Builds a new action that mirrors a shared action from m_ctx.actions() while keeping its own
// caption and parent. Checkable, checked, enabled, visible, icon and status tip are copied now,
// then again on every changed or toggled signal of the target. Triggering the proxy triggers the
// target. The named action must exist, because target is used without a check.
QAction* TFrmLarksp::proxy(const QString& actionName, const QString& caption, QObject* parent, bool mirrorShortcut)
{
    QAction* target = m_ctx.actions().get(actionName);
    auto* p = new QAction(caption, parent);
    // Captures only pointers and a bool by value, so the same lambda serves as the initial copy
    // and as the slot of three connections.
    auto sync = [p, target, mirrorShortcut] {
        p->setCheckable(target->isCheckable());
        p->setChecked(target->isChecked());
        p->setEnabled(target->isEnabled());
        p->setVisible(target->isVisible());
        p->setIcon(target->icon());
        p->setStatusTip(target->statusTip());
        // Without mirrorShortcut the proxy has no shortcut of its own. Menus built with add()
        // therefore show none.
        if (mirrorShortcut)
            p->setShortcut(target->shortcut());
    };
    sync();
    // p is the context object, so these connections end when the proxy is destroyed with its
    // parent menu or bar.
    connect(target, &QAction::changed, p, sync);
    connect(target, &QAction::toggled, p, sync);
    // For a checkable proxy, Qt has already flipped p's own check state by the time triggered
    // fires. The sync after trigger() sets it back to whatever the target ended up with, even when
    // the target emitted no toggled.
    connect(p, &QAction::triggered, target, [target, sync] {
        target->trigger();
        sync();
    });
    return p;
}

void TFrmLarksp::buildMenus()
{
    // The main menu lives inside a fixed, non-floating tool bar at the top rather than in the
    // window's own menu bar.
    ControlBar1 = new QToolBar(QStringLiteral("ControlBar1"), this);
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    ControlBar1->setMovable(false);
    ControlBar1->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, ControlBar1);

    ActionMainMenuBar1 = new QMenuBar(ControlBar1);
    ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    // Kept non-native so it stays inside ControlBar1 on platforms that would otherwise move it to
    // a global menu bar.
    ActionMainMenuBar1->setNativeMenuBar(false);
    ActionMainMenuBar1->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    ActionMainMenuBar1->setMinimumSize(380, 25);
    ControlBar1->addWidget(ActionMainMenuBar1);

    // Each menu item is a proxy parented to its menu, so it is deleted with the menu.
    auto add = [this](QMenu* m, const char* action, const QString& caption) {
        m->addAction(proxy(QString::fromLatin1(action), caption, m));
    };
    QMenu* file = ActionMainMenuBar1->addMenu(QStringLiteral("ファイル (&F)"));
    add(file, "MessageOpen", QStringLiteral("メールを開く (&O)"));
    add(file, "MessageSave", QStringLiteral("メールを保存する (&M)"));
    file->addSeparator();
    add(file, "FontBarShow", QStringLiteral("フォントメニューバー表示 (&F)"));
    add(file, "ButtonBarShow", QStringLiteral("ボタンメニューバー表示 (&B)"));
    file->addSeparator();
    add(file, "FileExit1", QStringLiteral("終了(&X)"));

    QMenu* op = ActionMainMenuBar1->addMenu(QStringLiteral("操作 (&C)"));
    add(op, "DBUpdate", QStringLiteral("DB更新 (&D)"));
    add(op, "DBConnect", QStringLiteral("DB接続 (&C)"));
    op->addSeparator();
    add(op, "DBSelect", QStringLiteral("DB検索 (&R)"));
    op->addSeparator();
    add(op, "DispMsgDat", QStringLiteral("メッセージの表示 (&M)"));
    add(op, "ExprtMsgFile", QStringLiteral("メッセージファイルのエクスポート (&E)"));
    op->addSeparator();
    add(op, "DBBackup", QStringLiteral("DBファイルのバックアップ (&B)"));
    op->addSeparator();
    add(op, "MLSender", QStringLiteral("メールの一斉送信 (&S)"));

    QMenu* set = ActionMainMenuBar1->addMenu(QStringLiteral("設定 (&S)"));
    add(set, "DBFileSet", QStringLiteral("DBファイル設定(&D)"));
    set->addSeparator();
    add(set, "DispTAB1", QStringLiteral("書誌情報TAB(&T)"));
    add(set, "DispTAB3", QStringLiteral("パラメータ設定TAB(&A)"));
    set->addSeparator();
    QMenu* themes = set->addMenu(QStringLiteral("アプリ・テーマ設定 (&Z)"));
    // The theme submenu follows kStyles in table order. Each entry's action name must be present
    // in the action list, because proxy() looks it up.
    for (const StyleInfo& s : kStyles)
        add(themes, s.action, QString::fromUtf8(s.menuCaption));

    QMenu* help = ActionMainMenuBar1->addMenu(QStringLiteral("ヘルプ (&H)"));
    add(help, "Hcontents", QStringLiteral("目次 (&I)"));
    add(help, "Hkeyword", QStringLiteral("キーワード(&Y)"));
    help->addSeparator();
    add(help, "About", QStringLiteral("バージョン情報 (&V)"));

    // The list grid's pop-up menu (its items point to the list actions; S1 and S2 follow the
    // enabled state of SetListFontSize).
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // N7, N6 and N9 show the shortcuts of their actions (the AutoView rule changes them there).
    auto item = [this](const char* name, const char* action, const QString& caption, const char* keys) {
        // With no action name, the item is a plain action that mirrors nothing. An explicit keys
        // value replaces any mirrored shortcut.
        QAction* a = action ? proxy(QString::fromLatin1(action), caption, PopupMenu1, true) : new QAction(caption, PopupMenu1);
        a->setObjectName(QString::fromLatin1(name));
        if (keys)
            a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        // The shortcut fires only while focus is in a widget this action is added to, or in one of
        // its children, not anywhere in the window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        PopupMenu1->addAction(a);
        return a;
    };
    item("N7", "DispMsgDat", QStringLiteral("メッセージの表示 (&R)"), nullptr);
    item("N6", "ExprtMsgFile", QStringLiteral("メッセージファイルのエクスポート (&T)"), nullptr);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N8"));
    item("N9", "DelMsgDat", QStringLiteral("メッセージの削除 (&D)"), nullptr);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N11"));
    // S1 and S2 have no shared action behind them. Their keys are set here, and only their enabled
    // state is tied to SetListFontSize below.
    QAction* s1 = item("S1", nullptr, QStringLiteral("フォントサイズ (&S) - 縮小"), "Ctrl+S");
    QAction* s2 = item("S2", nullptr, QStringLiteral("フォントサイズ (&L) - 拡大"), "Ctrl+W");
    QAction* lf = m_ctx.actions().get(QStringLiteral("SetListFontSize"));
    // Copies only the enabled flag. SetListFontSize must exist, because lf is used without a
    // check.
    auto follow = [s1, s2, lf] {
        s1->setEnabled(lf->isEnabled());
        s2->setEnabled(lf->isEnabled());
    };
    follow();
    // The window is the context, so this link lasts as long as the window.
    connect(lf, &QAction::changed, this, follow);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* doc1 = proxy(QStringLiteral("EditorPrint"), QStringLiteral("テキストメッセージ印刷 (&T)"), PopupMenu2);
    doc1->setObjectName(QStringLiteral("Doc1"));
    doc1->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // This disabled state lasts only until EditorPrint next emits changed. The proxy's sync then
    // copies the target's enabled flag over it.
    doc1->setEnabled(false);
    PopupMenu2->addAction(doc1);
    PopupMenu2->addSeparator();
    PopupMenu2->addAction(proxy(QStringLiteral("FontBarShow"), QStringLiteral("フォントメニューバー表示 (&F)"), PopupMenu2));
    PopupMenu2->addAction(proxy(QStringLiteral("ButtonBarShow"), QStringLiteral("ボタンメニューバー表示 (&B)"), PopupMenu2));
    addAction(doc1); // Ctrl+P works anywhere in the window
}

void TFrmLarksp::buildBars()
{
    // Used for both dimensions, so icons are square.
    const int iconSize = buttonIconSize();
    ButtonBar = new QToolBar(QStringLiteral("ButtonBar"), this);
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    ButtonBar->setFont(QFont(QStringLiteral("Meiryo UI"), 8));
    ButtonBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ButtonBar->setIconSize(QSize(iconSize, iconSize));
    ButtonBar->setFloatable(true);
    ButtonBar->setMovable(true);
    ActionList& a = m_ctx.actions();
    // The icons are set on the shared actions. setIcon emits changed, so menu proxies built
    // earlier pick the icon up through their sync.
    a.get(QStringLiteral("MessageOpen"))->setIcon(roleIcon(QStringLiteral("mail-open")));
    a.get(QStringLiteral("DBUpdate"))->setIcon(roleIcon(QStringLiteral("db-store")));
    a.get(QStringLiteral("DBSelect"))->setIcon(roleIcon(QStringLiteral("search")));
    a.get(QStringLiteral("Zoom_DecMgn"))->setIcon(roleIcon(QStringLiteral("zoom-out")));
    a.get(QStringLiteral("Zoom_IncMgn"))->setIcon(roleIcon(QStringLiteral("zoom-in")));
    setConnectIcon(false);

    // A button returned here is kept in a member only for ToolButton2, 3 and 8. The other buttons
    // are reached through the bar or their object names.
    auto button = [this](QAction* act, const char* name) {
        auto* b = new QToolButton(ButtonBar);
        b->setDefaultAction(act);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setMinimumSize(58, 53);
        if (name)
            b->setObjectName(QString::fromLatin1(name));
        ButtonBar->addWidget(b);
        return b;
    };
    button(a.get(QStringLiteral("MessageOpen")), "ToolButton1");
    ButtonBar->addSeparator();
    ToolButton2 = button(a.get(QStringLiteral("DBUpdate")), "ToolButton2");
    ToolButton3 = button(a.get(QStringLiteral("DBConnect")), "ToolButton3");
    ButtonBar->addSeparator();
    ToolButton8 = button(a.get(QStringLiteral("DBSelect")), "ToolButton8");
    // The zoom buttons get proxies so the text under their icons is the short caption given here,
    // not the shared action's own text.
    button(proxy(QStringLiteral("Zoom_DecMgn"), QStringLiteral("縮小表示"), ButtonBar), "ToolButton9");
    button(proxy(QStringLiteral("Zoom_IncMgn"), QStringLiteral("拡大表示"), ButtonBar), "ToolButton10");
    // The break puts ButtonBar on a new row below ControlBar1. FontBar, added afterwards without a
    // break, joins ButtonBar on that row.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, ButtonBar);

    FontBar = new QToolBar(QStringLiteral("FontBar"), this);
    FontBar->setObjectName(QStringLiteral("FontBar"));
    FontBar->setFloatable(true);
    FontBar->setMovable(true);
    JvComboFnt = new QFontComboBox(FontBar);
    JvComboFnt->setObjectName(QStringLiteral("JvComboFnt"));
    JvComboFnt->setFixedWidth(200);
    FontBar->addWidget(JvComboFnt);
    JvComboFntSize = new QComboBox(FontBar);
    JvComboFntSize->setObjectName(QStringLiteral("JvComboFntSize"));
    // Editable, so sizes outside the listed ones can be typed. The list is only a set of choices.
    JvComboFntSize->setEditable(true);
    JvComboFntSize->addItems({QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"),
                              QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                              QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                              QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")});
    JvComboFntSize->setFixedWidth(50);
    FontBar->addWidget(JvComboFntSize);
    ColorBox1 = new QComboBox(FontBar);
    ColorBox1->setObjectName(QStringLiteral("ColorBox1"));
    for (const NamedColour& c : kColours)
        ColorBox1->addItem(colourSwatch(colourFromValue(c.value)), QString::fromLatin1(c.name), c.value);
    ColorBox1->setFixedWidth(120);
    FontBar->addWidget(ColorBox1);
    addToolBar(Qt::TopToolBarArea, FontBar);

    // Floating, docking, showing and hiding a bar all re-run updateBarShowAction for its show
    // action.
    connect(ButtonBar, &QToolBar::topLevelChanged, this, [this] { updateBarShowAction(ButtonBar, QStringLiteral("ButtonBarShow")); });
    connect(FontBar, &QToolBar::topLevelChanged, this, [this] { updateBarShowAction(FontBar, QStringLiteral("FontBarShow")); });
    connect(ButtonBar, &QToolBar::visibilityChanged, this, [this] { updateBarShowAction(ButtonBar, QStringLiteral("ButtonBarShow")); });
    connect(FontBar, &QToolBar::visibilityChanged, this, [this] { updateBarShowAction(FontBar, QStringLiteral("FontBarShow")); });
}

void TFrmLarksp::buildCentral()
{
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // The handle width is 5 pixels scaled by CFunc, but never below 1. For example, a factor of
    // 1.5 gives int(7.5) = 7, and a factor of 0.1 gives int(0.5) = 0, raised to 1.
    Splitter1->setHandleWidth(qMax(1, int(5 * m_ctx.CFunc())));
    // Neither pane can be dragged down to zero height.
    Splitter1->setChildrenCollapsible(false);

    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumHeight(20);
    Panel1->setAutoFillBackground(true);
    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(0, 0, 0, 0);
    // Children in creation order, bottom to top: each fills the panel.
    Label9 = new QLabel(QStringLiteral("ここにメッセージ(ファイル)をドロップしてください"), Panel1);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setAlignment(Qt::AlignCenter);
    Label9->setWordWrap(true);
    Label9->setFont(QFont(QStringLiteral("Meiryo UI"), 18));
    Label9->setAutoFillBackground(true);
    Label9->setBackgroundRole(QPalette::ToolTipBase);
    Label9->setForegroundRole(QPalette::ToolTipText);
    // All four children share cell (0,0). As built, Editor is the topmost visible one and covers
    // Label9, so the label shows only once the editor is hidden.
    grid->addWidget(Label9, 0, 0);
    Panel15 = new QWidget(Panel1);
    Panel15->setObjectName(QStringLiteral("Panel15"));
    Panel15->hide();
    grid->addWidget(Panel15, 0, 0);
    Editor = new QTextEdit(Panel1);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setReadOnly(true);
    Editor->setAcceptRichText(true);
    Editor->setLineWrapMode(QTextEdit::NoWrap);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A right-click in the editor opens PopupMenu2 at the clicked point, converted to screen
    // coordinates.
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Editor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->popup(Editor->mapToGlobal(p)); });
    // The filter sits on the viewport because a QTextEdit receives its mouse and paint events
    // there. The window's eventFilter sees them.
    Editor->viewport()->installEventFilter(this);
    Editor->setMouseTracking(true);
    grid->addWidget(Editor, 0, 0);
    Panel17 = new QWidget(Panel1);
    Panel17->setObjectName(QStringLiteral("Panel17"));
    Panel17->hide();
    grid->addWidget(Panel17, 0, 0);

    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages of the sender and the backup tool are large; their minimum sizes must not
    // squeeze the top panel: the splitter may make the page control small, its pages then clip.
    PageControl1->setMinimumHeight(120);

    // Tabs are appended in call order. Tab indexes therefore run from TabSheet4 (0), TabSheet2,
    // TabSheet5, TabSheet1, TabSheet3 and TabSheet6 to TabSheet8 (7).
    auto page = [this](const char* name, const QString& caption) {
        auto* w = new QWidget(PageControl1);
        w->setObjectName(QString::fromLatin1(name));
        PageControl1->addTab(w, caption);
        return w;
    };
    TabSheet4 = page("TabSheet4", QStringLiteral("HTML"));
    auto* l4 = new QVBoxLayout(TabSheet4);
    l4->setContentsMargins(0, 0, 0, 0);
    EdgeBrowser1 = new QWidget(TabSheet4);
    EdgeBrowser1->setObjectName(QStringLiteral("EdgeBrowser1"));
    // EdgeBrowser1 holds only an empty, margin-free layout here. Content is added later through
    // EdgeBrowser1->layout().
    new QVBoxLayout(EdgeBrowser1);
    EdgeBrowser1->layout()->setContentsMargins(0, 0, 0, 0);
    l4->addWidget(EdgeBrowser1);

    // Each attachment list is an icon grid with 120 by 84 cells. Adjust re-flows the items when
    // the page is resized, and Static stops the user dragging them. One item can be selected at a
    // time.
    auto listPage = [](QWidget* pageWidget, const char* name) {
        auto* l = new QVBoxLayout(pageWidget);
        l->setContentsMargins(0, 0, 0, 0);
        auto* lv = new QListWidget(pageWidget);
        lv->setObjectName(QString::fromLatin1(name));
        lv->setViewMode(QListView::IconMode);
        lv->setResizeMode(QListView::Adjust);
        lv->setMovement(QListView::Static);
        lv->setWordWrap(true);
        lv->setGridSize(QSize(120, 84));
        lv->setSelectionMode(QAbstractItemView::SingleSelection);
        lv->setMouseTracking(true);
        l->addWidget(lv);
        return lv;
    };
    TabSheet2 = page("TabSheet2", QStringLiteral("添付ファイルⅠ"));
    ListView1 = listPage(TabSheet2, "ListView1");
    TabSheet5 = page("TabSheet5", QStringLiteral("添付ファイルⅡ"));
    ListView2 = listPage(TabSheet5, "ListView2");

    TabSheet1 = page("TabSheet1", QStringLiteral("書誌情報"));
    auto* form = new QFormLayout(TabSheet1);
    const char* labels[8] = {"Message ID:", "Message Date:", "Account Key:", "From Name:",
                             "From Address:", "Account Name:", "To Address:", "Message Subject :"};
    // labels[i] pairs with Edit[i], and the object name counts from one: Edit[0] is "Edit1" and
    // Edit[7] is "Edit8".
    for (int i = 0; i < 8; ++i) {
        Edit[i] = new QLineEdit(TabSheet1);
        Edit[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        form->addRow(QString::fromLatin1(labels[i]), Edit[i]);
    }

    TabSheet3 = page("TabSheet3", QStringLiteral("パラメータ設定"));
    auto* l3 = new QVBoxLayout(TabSheet3);
    l3->setContentsMargins(0, 0, 0, 0);
    ValueListEditor1 = new QTableView(TabSheet3);
    ValueListEditor1->setObjectName(QStringLiteral("ValueListEditor1"));
    // The model is owned by the context and must outlive this view.
    ValueListEditor1->setModel(&m_ctx.params());
    ValueListEditor1->verticalHeader()->hide();
    ValueListEditor1->horizontalHeader()->setStretchLastSection(true);
    ValueListEditor1->setColumnWidth(0, 140);
    ValueListEditor1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Any edit trigger starts editing. Whether a cell can actually change is decided by the
    // model's flags and setData.
    ValueListEditor1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    l3->addWidget(ValueListEditor1);

    TabSheet6 = page("TabSheet6", QStringLiteral("Data"));
    auto* l6 = new QVBoxLayout(TabSheet6);
    Memo1 = new QPlainTextEdit(TabSheet6);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2 = new QPlainTextEdit(TabSheet6);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    l6->addWidget(Memo1);
    l6->addWidget(Memo2);

    TabSheet7 = page("TabSheet7", QStringLiteral("DB File処理"));
    TabSheet8 = page("TabSheet8", QStringLiteral("Mail 送信"));

    // Shown only while they have content, or by the settings and actions.
    for (QWidget* w : {TabSheet4, TabSheet2, TabSheet5, TabSheet1, TabSheet3, TabSheet6, TabSheet7, TabSheet8})
        setTabVisible(w, false);

    setCentralWidget(Splitter1);
    // Extra height from resizing goes to the page control. The top panel keeps its height unless
    // the splitter is dragged.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
}

void TFrmLarksp::buildStatusBar()
{
    // QMainWindow creates the status bar on the first call and returns the same one afterwards.
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // The first two widths scale with CFunc, while the third is a fixed 200. For example, a factor
    // of 1.25 gives int(175.0) = 175 and int(62.5) = 62.
    const int widths[3] = {int(140 * m_ctx.CFunc()), int(50 * m_ctx.CFunc()), 200};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(bar);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setMinimumWidth(widths[i]);
        StatusPanel[i]->setFrameShape(QFrame::StyledPanel);
        StatusPanel[i]->setFrameShadow(QFrame::Sunken);
        // Panels 0 and 1 are fixed at their widths. Panel 2 only has a minimum and stretch 1, so
        // it takes the rest of the bar.
        if (i < 2)
            StatusPanel[i]->setFixedWidth(widths[i]);
        bar->addWidget(StatusPanel[i], i == 2 ? 1 : 0);
    }
    connect(&m_ctx, &AppContext::statusChanged, this, [this](int panel, const QString& text) {
        // A panel number outside 0 to 2 is ignored rather than indexing past StatusPanel.
        if (panel >= 0 && panel < 3)
            StatusPanel[panel]->setText(text);
    });
}

} // namespace lark::shell
