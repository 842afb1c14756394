/*
 * Connects the name, size and colour boxes to a target editor and keeps them in step with it. Each
 * box change goes through target(): the sender's target while MLSender is checked, otherwise the
 * built-in EditorTarget. Each handler then hands the focus back to that target's editor. Selection
 * changes, caret moves and focus-in on a watched editor refill the boxes from the font at the
 * caret. FUpdating is set meanwhile, so the box signals do not apply the font back. The close
 * reads the view's default font and colour through the ToSave methods.
 */
#include "FontBar.h"

#include <QComboBox>
#include <QEvent>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace lark::shell {

// Example: value 255 gives QColor(255, 0, 0), and value 65536 gives QColor(0, 0, 1).
QColor colourFromValue(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Alpha is dropped, so only the red, green and blue channels survive the round trip.
int valueFromColour(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

QIcon colourSwatch(const QColor& c)
{
    // A 16x16 pixmap filled with the colour, with a dark grey frame on its outermost pixels.
    QPixmap pm(16, 16);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 15, 15);
    return QIcon(pm);
}

// Normal mode: the attributes of the selection when text is selected, else the view's default
// attributes.
class TFontBar::EditorTarget : public FontBarTarget {
public:
    EditorTarget(TFontBar& bar, QTextEdit* editor) : m_bar(bar), m_editor(editor) {}
    QTextEdit* editor() const override { return m_editor; }

    // The size is ignored. With a selection the family is merged into it; otherwise it becomes the
    // document's default font.
    void applyFontName(const QString& family, int) override
    {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{family});
        if (!mergeIntoSelection(f)) {
            QFont d = m_editor->document()->defaultFont();
            d.setFamily(family);
            m_editor->document()->setDefaultFont(d);
        }
    }
    void applyFontSize(int size) override
    {
        QTextCharFormat f;
        f.setFontPointSize(size);
        if (!mergeIntoSelection(f)) {
            QFont d = m_editor->document()->defaultFont();
            d.setPointSize(size);
            m_editor->document()->setDefaultFont(d);
        }
    }
    // Without a selection the colour goes to the palette's text colour through m_viewColour, not
    // to the document. fontColorToSave later reads m_viewColour.
    void applyFontColor(const QColor& colour, int) override
    {
        QTextCharFormat f;
        f.setForeground(colour);
        if (!mergeIntoSelection(f))
            m_bar.setViewColour(colour);
    }

private:
    // Returns false without changing anything when nothing is selected, so each apply falls back
    // to the default attributes. mergeCharFormat keeps the selection's other attributes.
    bool mergeIntoSelection(const QTextCharFormat& f)
    {
        QTextCursor c = m_editor->textCursor();
        if (!c.hasSelection())
            return false;
        c.mergeCharFormat(f);
        return true;
    }
    TFontBar& m_bar;
    QTextEdit* m_editor;
};

TFontBar::TFontBar(AppContext& ctx, QFontComboBox* name, QComboBox* size, QComboBox* colour, QTextEdit* editor,
                   QObject* parent)
    : QObject(parent), m_ctx(ctx), m_name(name), m_size(size), m_colour(colour), m_editor(editor),
      m_normal(std::make_unique<EditorTarget>(*this, editor))
{
    // NoInsert: a typed size can be applied but is never added to the list.
    m_size->setInsertPolicy(QComboBox::NoInsert);
    connect(m_name, &QFontComboBox::currentFontChanged, this, &TFontBar::nameChanged);
    connect(m_size, &QComboBox::currentIndexChanged, this, &TFontBar::sizeChanged);
    // An editable box also applies its text on Return, since typing changes no index.
    if (m_size->lineEdit())
        connect(m_size->lineEdit(), &QLineEdit::returnPressed, this, &TFontBar::sizeChanged);
    // Close-up on an entry: also the entry already current after the text was typed over.
    connect(m_size, &QComboBox::textActivated, this, &TFontBar::sizeChanged);
    connect(m_colour, &QComboBox::currentIndexChanged, this, &TFontBar::colourChanged);
    // Click and close-up: the focus goes back to the editor in use.
    for (QComboBox* box : {static_cast<QComboBox*>(m_name), m_size, m_colour})
        connect(box, &QComboBox::activated, this, &TFontBar::focusBack);
    watchEditor(m_editor);
}

TFontBar::~TFontBar() = default;

// Falls back to the editor target when no sender target is set, even while MLSender is checked.
FontBarTarget* TFontBar::target() const
{
    if (m_sender && m_ctx.actions().checked(QStringLiteral("MLSender")))
        return m_sender;
    return m_normal.get();
}

QTextEdit* TFontBar::editorInUse() const
{
    return target()->editor();
}

void TFontBar::watchEditor(QTextEdit* editor)
{
    editor->installEventFilter(this);
    // The lambda carries the editor, so selectionChanged can ignore any editor that is not in use.
    auto changed = [this, editor] { selectionChanged(editor); };
    connect(editor, &QTextEdit::selectionChanged, this, changed);
    connect(editor, &QTextEdit::cursorPositionChanged, this, changed);
}

bool TFontBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        EditorEnterOn = true;
        // Entering the editor in use: the boxes and the caret display follow it.
        if (auto* editor = qobject_cast<QTextEdit*>(watched); editor && editor == editorInUse())
            selectionChanged(editor);
    } else if (event->type() == QEvent::FocusOut) {
        EditorEnterOn = false;
    }
    // The filter only observes: the event always continues to the editor.
    return QObject::eventFilter(watched, event);
}

void TFontBar::initialise(const Settings& s, int styleNum)
{
    m_styleNum = styleNum;
    m_readColour = s.fontColor;
    // A stored size of 0 or less gives 9 points.
    const QFont f(s.fontName, s.fontSize > 0 ? s.fontSize : 9);
    m_editor->document()->setDefaultFont(f);
    const QColor colour = colourFromValue(s.fontColor);
    // Styles 1 to 3 take the palette's text colour as the view colour, and only the other styles
    // apply FontColor.
    if (styleNum >= 1 && styleNum <= 3)
        m_viewColour = m_editor->palette().color(QPalette::Text);
    else
        setViewColour(colour);
    // FUpdating keeps the handlers from applying the filled values to a target.
    FUpdating = true;
    fillFromFont(f);
    selectColour(colour);
    FUpdating = false;
}

void TFontBar::fillFromFont(const QFont& f)
{
    m_name->setCurrentFont(f);
    // pointSize is -1 for a font without a point size, so the rounded float size is used; for
    // example, 10.6 gives "11".
    const QString size = QString::number(f.pointSize() > 0 ? f.pointSize() : qRound(f.pointSizeF()));
    const int i = m_size->findText(size);
    // A size missing from the list goes to the edit text instead of becoming an entry.
    if (i >= 0)
        m_size->setCurrentIndex(i);
    else
        m_size->setEditText(size);
}

int TFontBar::findColour(const QColor& colour) const
{
    // Linear search that compares decoded colours, so an equal colour stored under a different
    // item text still matches.
    for (int i = 0; i < m_colour->count(); ++i)
        if (colourFromValue(m_colour->itemData(i).toInt()) == colour)
            return i;
    return -1;
}

void TFontBar::selectColour(const QColor& colour)
{
    // Blocking the box's signals keeps colourChanged from applying the colour to a target.
    const QSignalBlocker block(m_colour);
    int i = findColour(colour);
    if (i < 0) {
        // A colour that is not among the box's entries gets one of its own.
        const int value = valueFromColour(colour);
        // The item data holds the settings value, and the text is the upper-case hex name, for
        // example "#FF8000".
        m_colour->addItem(colourSwatch(colour), colour.name(QColor::HexRgb).toUpper(), value);
        i = m_colour->count() - 1;
    }
    m_colour->setCurrentIndex(i);
}

void TFontBar::selectFirstColour()
{
    const QSignalBlocker block(m_colour);
    m_colour->setCurrentIndex(0);
}

void TFontBar::setViewColour(const QColor& colour)
{
    m_viewColour = colour;
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Text, colour);
    m_editor->setPalette(pal);
}

QString TFontBar::fontNameToSave() const
{
    return m_editor->document()->defaultFont().family();
}

int TFontBar::fontSizeToSave() const
{
    const QFont f = m_editor->document()->defaultFont();
    return f.pointSize() > 0 ? f.pointSize() : qRound(f.pointSizeF());
}

int TFontBar::fontColorToSave() const
{
    // Index 0 saves 0 whatever colour it shows.
    if (m_colour->currentIndex() == 0)
        return 0;
    if (m_styleNum >= 1 && m_styleNum <= 3)
        return m_readColour; // these styles do not use the colour: keep what was read
    return valueFromColour(m_viewColour);
}

bool TFontBar::sizeFromBox(int& size)
{
    bool ok = false;
    // Trims spaces. Text such as "12pt" or an empty box fails and leaves size 0.
    size = m_size->currentText().trimmed().toInt(&ok);
    return ok;
}

void TFontBar::nameChanged()
{
    if (FUpdating)
        return;
    int size = 0;
    if (!sizeFromBox(size))
        size = 0;
    target()->applyFontName(m_name->currentFont().family(), size);
    focusBack();
}

void TFontBar::sizeChanged()
{
    if (FUpdating)
        return;
    int size = 0;
    // Zero and negative sizes are rejected like non-numbers, and the focus stays in the box.
    if (!sizeFromBox(size) || size <= 0) {
        m_ctx.dialogs().error(QStringLiteral("'%1' は有効な整数値ではありません").arg(m_size->currentText()));
        return;
    }
    target()->applyFontSize(size);
    focusBack();
}

void TFontBar::colourChanged()
{
    // Index -1 (no current entry) is ignored.
    if (FUpdating || m_colour->currentIndex() < 0)
        return;
    int size = 0;
    if (!sizeFromBox(size))
        size = 0;
    target()->applyFontColor(colourFromValue(m_colour->currentData().toInt()), size);
    focusBack();
}

void TFontBar::focusBack()
{
    editorInUse()->setFocus();
}

void TFontBar::selectionChanged(QTextEdit* editor)
{
    if (editor != editorInUse())
        return; // the other editor (hidden in this mode) does not drive the bar
    FUpdating = true;
    const QTextCursor c = editor->textCursor();
    // resolve fills the attributes that the caret's format leaves unset from the document default,
    // so the boxes show the effective font.
    QFont f = c.charFormat().font().resolve(editor->document()->defaultFont());
    fillFromFont(f);
    updateCaret();
    FUpdating = false;
}

void TFontBar::updateCaret()
{
    QTextEdit* e = editorInUse();
    // Nothing is written while the editor lacks focus or is empty, so panel 0 keeps its last text.
    if (!EditorEnterOn || e->document()->isEmpty())
        return;
    QTextCursor c = e->textCursor();
    c.setPosition(c.selectionStart());
    const int line = c.blockNumber() + 1;
    const int col = c.position() - c.block().position() + 1;
    m_ctx.setStatus(0, QString::asprintf("Line: %3d Col: %3d", line, col));
}

} // namespace lark::shell
