#pragma once
// The font bar's target while the sender mode is on: the mail body editor MEditor. A font
// holder collects the bar's choices (name, size, colour); each choice formats the editor's
// selection and its typing attributes. Leaving the editor puts the holder's colour back on the
// typing attributes once a colour has been chosen.
#include "shell/ui/FontBar.h"

#include <QColor>
#include <QFont>
#include <QObject>

class QTextCharFormat;

namespace lark::sender::ui {

class BodyFontTarget : public QObject, public shell::FontBarTarget {
    Q_OBJECT
public:
    explicit BodyFontTarget(QTextEdit* editor, QObject* parent = nullptr);

    QTextEdit* editor() const override { return m_editor; }
    void applyFontName(const QString& family, int size) override;
    void applyFontSize(int size) override;
    void applyFontColor(const QColor& colour, int size) override;

    // The font holder: what the bar chose last.
    const QFont& holderFont() const { return m_holder; }
    QColor holderColour() const { return m_colour; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void holdSize(int size);
    void apply(const QTextCharFormat& format);

    QTextEdit* m_editor;
    QFont m_holder;
    QColor m_colour;
    bool m_colourChosen = false;
};

} // namespace lark::sender::ui
