/*
 * Builds the search dialog over a SearchForm that holds all its state: the date range, the subject
 * and sender keyword histories, the body lines, the and/or choice and the body panel's layout and
 * width. render() copies the form into the widgets and collect() copies the widgets back. Each
 * button handler collects first, calls the form's matching method, then re-renders or closes the
 * dialog. The two combo boxes and their line edits are filtered so that Enter, double click and
 * focus loss update their KeywordHistory and rebuild the list. The dialog's width is held by the
 * form: resize events report it, and the widen button applies the width the form picks.
 */
#include "TDBSelectFrm.h"

#include "shell/AppContext.h"
#include "store/DmLdb.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lark::store::ui {

namespace {
// Date fields with a calendar pop-up; only the date part is edited.
QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    d->setCalendarPopup(true);
    return d;
}

// An editable history box whose NoInsert policy keeps typed text out of the list, so the list
// changes only through KeywordHistory and renderHistory.
QComboBox* historyBox(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // The drop-down shows up to kHistoryMaxEntries rows before it scrolls.
    c->setMaxVisibleItems(kHistoryMaxEntries);
    return c;
}

QLabel* hintLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setText(QStringLiteral("ワイルドカード文字：「*」\u3000/\u30001文字：「?」が使えます"));
    QFont f = l->font();
    f.setPointSize(7);
    l->setFont(f);
    QPalette p = l->palette();
    // The palette's link colour is used as the text colour.
    p.setColor(QPalette::WindowText, p.color(QPalette::Link)); // blue, or the style's readable link colour
    l->setPalette(p);
    return l;
}
} // namespace

// The dialog stays on top of other windows and keeps references to the form and the data module,
// which have to outlive it.
TDBSelectFrm::TDBSelectFrm(SearchForm& form, TDm_Ldb& dm, QWidget* parent)
    : QDialog(parent), m_form(form), m_dm(dm)
{
    setObjectName(QStringLiteral("DBSelectFrm"));
    setWindowTitle(QStringLiteral("DB検索"));
    setFont(QFont(QStringLiteral("Meiryo UI"), 9));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Label1 = new QLabel(QStringLiteral("【検索パラメータ】"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label3 = new QLabel(QStringLiteral("■受信日時範囲"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    DateTimePicker1 = datePicker(this, "DateTimePicker1");
    Label2 = new QLabel(QStringLiteral("～"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DateTimePicker2 = datePicker(this, "DateTimePicker2");
    Label4 = new QLabel(QStringLiteral("■件名 "), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    ComboBox1 = historyBox(this, "ComboBox1");
    Label6 = hintLabel(this, "Label6");
    Label5 = new QLabel(QStringLiteral("■送信者名"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    ComboBox2 = historyBox(this, "ComboBox2");
    Label7 = hintLabel(this, "Label7");
    Label8 = new QLabel(QStringLiteral("■本文"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Button1 = new QPushButton(QStringLiteral("クリア"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    RadioGroup1 = new QGroupBox(QStringLiteral("キーワード接続関数"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    // Button ids 0 and 1 are the values radioIndex holds: 0 for the or button, 1 for the and
    // button.
    radioItems = new QButtonGroup(this);
    auto* radioRow = new QHBoxLayout(RadioGroup1);
    auto* orItem = new QRadioButton(QStringLiteral("or 接続"), RadioGroup1);
    auto* andItem = new QRadioButton(QStringLiteral("and 接続"), RadioGroup1);
    radioItems->addButton(orItem, 0);
    radioItems->addButton(andItem, 1);
    radioRow->addWidget(orItem);
    radioRow->addWidget(andItem);
    // The starting caption is replaced by the layout's buttonCaption as soon as renderLayout runs.
    BitBtn4 = new QPushButton(kWidenCaption, this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setFixedWidth(32);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("キャンセル"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3 = new QPushButton(QStringLiteral("閉じる"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));

    // Left: the search parameters; right: the body box.
    auto* left = new QGridLayout;
    left->addWidget(Label1, 0, 0, 1, 4);
    left->addWidget(Label3, 1, 0, 1, 4);
    left->addWidget(DateTimePicker1, 2, 0);
    left->addWidget(Label2, 2, 1, Qt::AlignCenter);
    left->addWidget(DateTimePicker2, 2, 2);
    left->addWidget(BitBtn4, 2, 3);
    left->addWidget(Label4, 3, 0, 1, 4);
    left->addWidget(ComboBox1, 4, 0, 1, 4);
    left->addWidget(Label6, 5, 0, 1, 4);
    left->addWidget(Label5, 6, 0, 1, 4);
    left->addWidget(ComboBox2, 7, 0, 1, 4);
    left->addWidget(Label7, 8, 0, 1, 4);
    left->setRowStretch(9, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    left->addLayout(buttons, 10, 0, 1, 4);

    auto* right = new QGridLayout;
    right->addWidget(Label8, 0, 0);
    right->addWidget(Button1, 0, 1, Qt::AlignRight);
    right->addWidget(Memo1, 1, 0, 1, 2);
    right->addWidget(RadioGroup1, 2, 0, 1, 2);

    auto* all = new QHBoxLayout(this);
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    // The left column's width scales with the value CFunc() returns: 354 times it, minus 24.
    // Example: 1.5 gives 531 - 24 = 507.
    const int narrow = int(m_dm.ctx().CFunc() * 354) - 24;
    leftBox->setFixedWidth(narrow);
    all->addWidget(leftBox);
    all->addLayout(right, 1);
    left->setContentsMargins(0, 0, 0, 0);

    // The height is fixed at 280, while the minimum width follows the DPI.
    setFixedHeight(280);
    setMinimumWidth(searchMinimumWidth(m_dm.ctx().CDpi));

    connect(BitBtn4, &QPushButton::clicked, this, [this] {
        // The form chooses the new width, and the dialog resizes to it at its current height. The
        // resize also runs resizeEvent, and renderLayout then shows or hides the body panel.
        m_form.BitBtn4Click();
        resize(m_form.width, height());
        renderLayout();
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        // The form clears its body, and the box is cleared directly without a full render.
        m_form.Button1Click();
        Memo1->clear();
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        // collect runs first so the search uses what is on screen. A false result means the form
        // reset a reversed date range, and the pickers then show the reset dates. The dialog is
        // accepted either way.
        collect();
        if (!m_form.BitBtn1Click(m_dm)) {
            // A reversed range: the reset dates are shown, and saved when the dialog closes.
            DateTimePicker1->setDate(m_form.fromDate);
            DateTimePicker2->setDate(m_form.toDate);
        }
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        // Collects, lets BitBtn2Click change the form, renders that state back, then closes with
        // reject.
        collect();
        m_form.BitBtn2Click();
        render();
        reject();
    });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        // Closing keeps the entered values in the form without starting a search.
        collect();
        reject();
    });
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) {
        // Picking an entry tells the history which index was chosen and sets its text to that
        // entry.
        m_form.subject.pick(i);
        m_form.subject.text = ComboBox1->itemText(i);
    });
    connect(ComboBox2, &QComboBox::activated, this, [this](int i) {
        m_form.sender.pick(i);
        m_form.sender.text = ComboBox2->itemText(i);
    });
    for (QComboBox* c : {ComboBox1, ComboBox2}) {
        // Both the box and its line edit are filtered, since key, focus and mouse events can reach
        // either one.
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
    }

    // The widgets are filled from the form, then the stored width is applied at the fixed height.
    render();
    resize(m_form.width, 280);
}

void TDBSelectFrm::collect()
{
    m_form.fromDate = DateTimePicker1->date();
    m_form.toDate = DateTimePicker2->date();
    m_form.subject.text = ComboBox1->currentText();
    m_form.sender.text = ComboBox2->currentText();
    const QString body = Memo1->toPlainText();
    // An empty box gives no lines rather than one empty line, while empty lines in between are
    // kept. Example: "a\n\nb" gives 3 lines.
    m_form.body.lines = body.isEmpty() ? QStringList() : body.split(QLatin1Char('\n'));
    // Any id other than 1, including -1 when nothing is checked, is stored as 0.
    m_form.radioIndex = radioItems->checkedId() == 1 ? 1 : 0;
}

void TDBSelectFrm::renderHistory(QComboBox* box, const KeywordHistory& history)
{
    // Signals are blocked so the rebuild raises none of the box's change signals.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(history.items);
    // No item is selected; only the edit text shows history.text.
    box->setCurrentIndex(-1);
    box->setEditText(history.text);
}

void TDBSelectFrm::render()
{
    DateTimePicker1->setDate(m_form.fromDate);
    DateTimePicker2->setDate(m_form.toDate);
    renderHistory(ComboBox1, m_form.subject);
    renderHistory(ComboBox2, m_form.sender);
    Memo1->setPlainText(m_form.body.lines.join(QLatin1Char('\n')));
    // Any radioIndex other than 1 checks the or button.
    if (QAbstractButton* b = radioItems->button(m_form.radioIndex == 1 ? 1 : 0))
        b->setChecked(true);
    renderLayout();
}

void TDBSelectFrm::renderLayout()
{
    const BodyPanelLayout& l = m_form.layout;
    // The body label, the clear button, the memo and the radio group are shown or hidden together
    // by bodyVisible, and the widen button takes its caption and tip from the layout.
    for (QWidget* w : {static_cast<QWidget*>(Label8), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Memo1),
                       static_cast<QWidget*>(RadioGroup1)})
        w->setVisible(l.bodyVisible);
    BitBtn4->setText(l.buttonCaption);
    BitBtn4->setToolTip(l.buttonHint);
}

void TDBSelectFrm::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Every resize, including the one made by BitBtn4's handler, reports the width to the form,
    // which can change the layout rendered right after.
    m_form.resized(width());
    renderLayout();
}

// Maps a watched box or its line edit to its history and sets *box. Any other object gives nullptr
// and leaves *box untouched.
KeywordHistory* TDBSelectFrm::historyOf(QObject* watched, QComboBox** box)
{
    if (watched == ComboBox1 || watched == ComboBox1->lineEdit()) {
        *box = ComboBox1;
        return &m_form.subject;
    }
    if (watched == ComboBox2 || watched == ComboBox2->lineEdit()) {
        *box = ComboBox2;
        return &m_form.sender;
    }
    return nullptr;
}

bool TDBSelectFrm::eventFilter(QObject* watched, QEvent* event)
{
    QComboBox* box = nullptr;
    KeywordHistory* history = historyOf(watched, &box);
    if (!history)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusOut:
        // Focus moving into the box's own pop-up list does not count as leaving. Otherwise the
        // typed text is stored, leave() runs and the list is rebuilt.
        if (!box->view()->isVisible()) {
            history->text = box->currentText();
            history->leave();
            renderHistory(box, *history);
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only Return and Enter are handled; other keys pass on.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            break;
        // Enter stores the text and lets the history record it. The key is consumed, so it does
        // not reach the dialog's default OK button.
        history->text = box->currentText();
        history->enterOrDoubleClick();
        renderHistory(box, *history);
        return true; // the Enter key is consumed
    }
    case QEvent::MouseButtonDblClick:
        // A double click does the same as Enter.
        history->text = box->currentText();
        history->enterOrDoubleClick();
        renderHistory(box, *history);
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lark::store::ui
