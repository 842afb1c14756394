#pragma once
// The push buttons of the sender's panels: named, never the dialog default, and never narrower
// than their caption when a narrow panel shrinks them.
#include <QPushButton>
#include <QString>

namespace lark::sender::ui {

inline QPushButton* senderButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(caption) + 16);
    return b;
}

} // namespace lark::sender::ui
