#include "BodyFontTarget.h"

#include <QEvent>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

namespace lark::sender::ui {

BodyFontTarget::BodyFontTarget(QTextEdit* editor, QObject* parent)
    : QObject(parent), m_editor(editor), m_holder(editor->font())
{
    m_editor->installEventFilter(this);
}

void BodyFontTarget::holdSize(int size)
{
    if (size > 0)
        m_holder.setPointSize(size);
}

// The selection when there is one, and the attributes of what is typed next.
void BodyFontTarget::apply(const QTextCharFormat& format)
{
    m_editor->mergeCurrentCharFormat(format);
}

void BodyFontTarget::applyFontName(const QString& family, int size)
{
    holdSize(size);
    m_holder.setFamily(family);
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    apply(f);
}

void BodyFontTarget::applyFontSize(int size)
{
    holdSize(size);
    QTextCharFormat f;
    f.setFontPointSize(m_holder.pointSize());
    apply(f);
}

void BodyFontTarget::applyFontColor(const QColor& colour, int size)
{
    holdSize(size);
    m_colour = colour;
    m_colourChosen = true;
    QTextCharFormat f;
    f.setForeground(colour);
    apply(f);
}

bool BodyFontTarget::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the editor: the chosen colour stays the typing colour. A selection keeps the
    // colours it has (the user may have selected text of another colour meanwhile).
    if (watched == m_editor && event->type() == QEvent::FocusOut && m_colourChosen &&
        !m_editor->textCursor().hasSelection()) {
        QTextCharFormat f;
        f.setForeground(m_colour);
        m_editor->mergeCurrentCharFormat(f);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace lark::sender::ui
