/*
 * Lays out the backup tab: an option panel on the left, the BackupBrowser beside it, and a strip
 * of connection and target fields below. Each control forwards user edits to BackupTool, and
 * render copies the tool's BackupState back onto the controls whenever the tool emits
 * stateChanged. m_rendering is set while render runs, so change signals raised by its own setters
 * are not sent back to the tool as edits. The event filter hides the mask editor when the option
 * panel is short, and it handles Enter, double-click and focus loss in the identifier box.
 */
#include "BackupTab.h"

#include "BackupBrowser.h"

#include "backup/BackupNaming.h"
#include "backup/BackupTool.h"
#include "shell/AppContext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lark::backup::ui {

// Both build steps must run before the connects and render below, which use Button19 and the other
// controls they create.
BackupTab::BackupTab(BackupTool& tool, QWidget* parent) : QWidget(parent), m_tool(tool)
{
    setObjectName(QStringLiteral("BackupTab"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    buildOptionPanel();
    top->addWidget(Panel5);
    Panel16 = new BackupBrowser(m_tool, this);
    // Stretch 1 gives the browser all the width left over, since Panel5 gets a fixed width.
    top->addWidget(Panel16, 1);
    v->addLayout(top, 1);
    buildBottomStrip();
    v->addWidget(Panel4);
    connect(&m_tool, &BackupTool::stateChanged, this, &BackupTab::render);
    connect(&m_tool, &BackupTool::checkButtonEnabled, Button19, &QWidget::setEnabled);
    render();
}

void BackupTab::buildOptionPanel()
{
    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    // The filter's Resize case shows or hides the mask editor.
    Panel5->installEventFilter(this);
    auto* v = new QVBoxLayout(Panel5);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(3);
    v->addWidget(new QLabel(QStringLiteral("【DB File Backup処理】"), Panel5));

    shell::ActionList& a = m_tool.ctx().actions();
    // Each tool button shows only its action's text and stretches to the panel's width; its
    // enabled state and triggering follow the shared action.
    auto actionButton = [this, v](const char* name, QAction* act) {
        auto* b = new QToolButton(Panel5);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(act);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        v->addWidget(b);
        return b;
    };
    btnFileSetA = actionButton("btnFileSetA", a.get(QStringLiteral("FileSetA")));
    btnFileSetS = actionButton("btnFileSetS", a.get(QStringLiteral("FileSetS")));
    Button16 = new QPushButton(QStringLiteral("バックアップ実行"), Panel5);
    Button16->setObjectName(QStringLiteral("Button16"));
    v->addWidget(Button16);
    Button7 = new QPushButton(QStringLiteral("完了"), Panel5);
    Button7->setObjectName(QStringLiteral("Button7"));
    v->addWidget(Button7);

    CheckBox8 = new QCheckBox(QStringLiteral("ヘッダーに識別表示をつける"), Panel5);
    CheckBox8->setObjectName(QStringLiteral("CheckBox8"));
    v->addWidget(CheckBox8);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(new QLabel(QStringLiteral("識別文字："), Panel5));
    ComboBox2 = new QComboBox(Panel5);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    // NoInsert keeps Enter from adding typed text to the items, so the items come only from the
    // state's history in render.
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);
    QPalette pal = ComboBox2->lineEdit()->palette();
    pal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xE0));
    pal.setColor(QPalette::Text, Qt::black);
    ComboBox2->lineEdit()->setPalette(pal);
    // Only the line edit is tinted, and the filter on it handles Enter, double-click and focus
    // loss.
    ComboBox2->lineEdit()->installEventFilter(this);
    idRow->addWidget(ComboBox2, 1);
    v->addLayout(idRow);
    CheckBox9 = new QCheckBox(QStringLiteral("フッターに日付をつける"), Panel5);
    CheckBox9->setObjectName(QStringLiteral("CheckBox9"));
    v->addWidget(CheckBox9);
    DateTimePicker1 = new QDateEdit(Panel5);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyyMMdd"));
    DateTimePicker1->setCalendarPopup(true);
    v->addWidget(DateTimePicker1);

    RadioGroup4 = new QGroupBox(QStringLiteral("区切り文字："), Panel5);
    RadioGroup4->setObjectName(QStringLiteral("RadioGroup4"));
    auto* g = new QGridLayout(RadioGroup4);
    g->setContentsMargins(4, 2, 4, 2);
    auto* group = new QButtonGroup(RadioGroup4);
    for (int i = 0; i < kSeparatorItems; ++i) {
        separatorButton[i] = new QRadioButton(separatorCaption(i), RadioGroup4);
        separatorButton[i]->setObjectName(QStringLiteral("RadioGroup4_%1").arg(i));
        group->addButton(separatorButton[i], i);
        // Two buttons per row: index 0 goes to row 0 column 0, index 1 to row 0 column 1, and
        // index 2 to row 1 column 0; the group id is the index that idClicked passes to
        // separatorClicked.
        g->addWidget(separatorButton[i], i / 2, i % 2);
    }
    v->addWidget(RadioGroup4);

    CheckBox1 = new QCheckBox(QStringLiteral("File Mask 有効"), Panel5);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    v->addWidget(CheckBox1);
    Memo3 = new QPlainTextEdit(Panel5);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo3->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(Memo3, 1);
    v->addStretch(0);
    // 180 wide at 96 dpi, wider when the separator captions need it in two columns.
    Panel5->setFixedWidth(qMax(int(180 * m_tool.ctx().CFunc()), RadioGroup4->sizeHint().width() + 4));

    connect(Button16, &QPushButton::clicked, &m_tool, &BackupTool::Button16Click);
    connect(Button7, &QPushButton::clicked, &m_tool, &BackupTool::Button7Click);
    connect(CheckBox8, &QCheckBox::clicked, &m_tool, &BackupTool::setHeader);
    connect(CheckBox9, &QCheckBox::clicked, &m_tool, &BackupTool::setFooter);
    // A date set by render is ignored; a date the user picks is written straight into the state
    // without a tool call, so no stateChanged follows.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_rendering)
            m_tool.state().footerDate = d;
    });
    connect(group, &QButtonGroup::idClicked, this, [this](int i) { m_tool.separatorClicked(i); });
    // Text set by render is not reported as an edit.
    connect(ComboBox2->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_rendering)
            m_tool.idTextEdited(t);
    });
    connect(ComboBox2, &QComboBox::activated, this, [this](int i) { m_tool.idPicked(i); });
    connect(CheckBox1, &QCheckBox::clicked, &m_tool, &BackupTool::setMaskEnabled);
    // When the tool reports emptied, the editor is cleared with its signals blocked, so this
    // handler does not run again for the clear.
    connect(Memo3, &QPlainTextEdit::textChanged, this, [this] {
        if (m_rendering)
            return;
        bool emptied = false;
        m_tool.maskTextEdited(Memo3->toPlainText(), &emptied);
        if (emptied) {
            const QSignalBlocker block(Memo3);
            Memo3->clear();
        }
    });
}

void BackupTab::buildBottomStrip()
{
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* h = new QHBoxLayout(Panel4);
    h->setContentsMargins(4, 2, 4, 2);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(Panel4);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, Panel4);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    Edit9 = edit("Edit9");
    Edit10 = edit("Edit10");
    Edit11 = edit("Edit11");
    Button20 = button("Button20", QStringLiteral("・・・"));
    Button19 = button("Button19", QStringLiteral("接続check"));
    Button2 = button("Button2", QStringLiteral("・・・"));
    for (QPushButton* b : {Button20, Button2})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);
    h->addWidget(new QLabel(QStringLiteral("Host名："), Panel4));
    h->addWidget(Edit9, 1);
    h->addWidget(new QLabel(QStringLiteral("DBファイル："), Panel4));
    h->addWidget(Edit10, 3);
    h->addWidget(Button20);
    h->addWidget(Button19);
    h->addSpacing(8);
    h->addWidget(new QLabel(QStringLiteral("Backup先："), Panel4));
    h->addWidget(Edit11, 3);
    h->addWidget(Button2);

    const shell::AppContext& ctx = m_tool.ctx();
    Edit9->setText(ctx.Ldb_Host1);
    Edit10->setText(ctx.Ldb_Path1);
    const QString bu = m_tool.state().Backup_HolderPath;
    // The saved backup folder is shown only while it still exists as a folder, otherwise the box
    // starts empty; the textChanged connection comes later, so this setText does not reach the
    // tool.
    Edit11->setText(!bu.isEmpty() && QFileInfo(bu).isDir() ? bu : QString());

    connect(Button20, &QPushButton::clicked, this, [this] {
        // The path is replaced only when the chooser returns a value.
        if (const std::optional<QString> f = m_tool.chooseDatabaseFile(Edit10->text()))
            Edit10->setText(*f);
    });
    connect(Button19, &QPushButton::clicked, this, [this] { m_tool.Button19Click(Edit9->text(), Edit10->text()); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        const std::optional<QString> f = m_tool.chooseBackupFolder();
        // An empty result is treated like no result and keeps the current text.
        if (f && !f->isEmpty())
            Edit11->setText(*f);
    });
    // Every change to Edit11 reaches the tool, including typing and the text set by the browse
    // button.
    connect(Edit11, &QLineEdit::textChanged, &m_tool, &BackupTool::backupFolderEdited);
}

void BackupTab::render()
{
    // Set for the whole render so the signals raised by the setters below are not sent back to the
    // tool.
    m_rendering = true;
    const BackupState& s = m_tool.state();
    Button16->setEnabled(s.runEnabled);
    Button7->setEnabled(s.doneEnabled);
    CheckBox8->setChecked(s.header);
    CheckBox9->setChecked(s.footer);
    ComboBox2->setEnabled(s.idBoxEnabled());
    QStringList shownItems;
    for (int i = 0; i < ComboBox2->count(); ++i)
        shownItems << ComboBox2->itemText(i);
    // Items and text are replaced only when they differ, so a render does not reset the cursor or
    // rebuild the drop-down.
    if (shownItems != s.history.items) {
        ComboBox2->clear();
        ComboBox2->addItems(s.history.items);
    }
    if (ComboBox2->lineEdit()->text() != s.history.text)
        ComboBox2->lineEdit()->setText(s.history.text);
    DateTimePicker1->setEnabled(s.datePickerEnabled());
    // An invalid footer date shows today, and because m_rendering blocks the write in the
    // dateChanged handler, the state keeps the invalid date.
    DateTimePicker1->setDate(s.footerDate.isValid() ? s.footerDate : QDate::currentDate());
    RadioGroup4->setEnabled(s.separatorEnabled());
    // itemOfSeparator turns the separator string into a button index.
    separatorButton[itemOfSeparator(s.Dlmt_Str)]->setChecked(true);
    CheckBox1->setChecked(s.maskEnabled);
    const QString masks = s.maskLines.join(u'\n');
    // Compared first so that rendering does not move the cursor while the user types.
    if (Memo3->toPlainText() != masks)
        Memo3->setPlainText(masks);
    m_rendering = false;
}

void BackupTab::placeMaskEditor()
{
    if (!Memo3)
        return;
    // With a CFunc of 1.0, the panel must be at least 348 high for the editor to show; below that
    // it is hidden.
    const int least = int(348 * m_tool.ctx().CFunc());
    Memo3->setVisible(Panel5->height() >= least);
}

bool BackupTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel5 && event->type() == QEvent::Resize) {
        placeMaskEditor();
    } else if (ComboBox2 && watched == ComboBox2->lineEdit()) {
        // Enter and double-click both call idEnter and are consumed, so the combo box does not act
        // on them as well.
        if (event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                m_tool.idEnter();
                return true; // the Enter key itself is consumed
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_tool.idEnter();
            return true;
        } else if (event->type() == QEvent::FocusOut) {
            // Focus lost to a pop-up, such as the combo box's own drop-down, does not count as
            // leaving the box.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                m_tool.idLeave();
        }
    }
    // Every other event goes on to the default handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace lark::backup::ui
