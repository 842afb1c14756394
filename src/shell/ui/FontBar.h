#pragma once
// The font bar (name box JvComboFnt, size box JvComboFntSize, colour box ColorBox1) and the
// caret display in status panel 0. The bar formats the editor in use: the message text view
// Editor normally; while the mail sender is on (MLSender checked) a target that the sender plugs
// in (the mail body editor MEditor with its own rules).
#include "shell/AppContext.h"

#include <QColor>
#include <QIcon>
#include <QObject>

#include <memory>

class QComboBox;
class QFontComboBox;
class QTextEdit;

namespace lark::shell {

// Colour numbers as the settings file stores them (red in the low byte, blue in the high byte).
QColor colourFromValue(int value);
int valueFromColour(const QColor& c);
// A small square of the colour for the colour box's entries.
QIcon colourSwatch(const QColor& c);

// Where the bar's choices go. The size box's current value comes with the name and the colour
// (the sender's font holder takes it every time).
class FontBarTarget {
public:
    virtual ~FontBarTarget() = default;
    virtual QTextEdit* editor() const = 0;
    virtual void applyFontName(const QString& family, int size) = 0;
    virtual void applyFontSize(int size) = 0;
    virtual void applyFontColor(const QColor& colour, int size) = 0;
};

class TFontBar : public QObject {
    Q_OBJECT
public:
    TFontBar(AppContext& ctx, QFontComboBox* name, QComboBox* size, QComboBox* colour, QTextEdit* editor,
             QObject* parent = nullptr);
    ~TFontBar() override;

    // The mail sender's target; used while MLSender is checked. nullptr removes it.
    void setSenderTarget(FontBarTarget* target) { m_sender = target; }
    // The target in use and its editor.
    FontBarTarget* target() const;
    QTextEdit* editorInUse() const;

    // Selection change (the boxes follow the selection's font, FUpdating set meanwhile), focus
    // enter and exit (EditorEnterOn) and the caret display of an editor. Only the editor in use
    // drives the boxes and the caret display (also when it is entered). The message text view
    // is watched from the start; the sender adds the mail body editor.
    void watchEditor(QTextEdit* editor);

    // Start: the text view's attributes from FontName, FontSize, FontColor (the colour only where
    // the colour box is in use: styles 0 and 4; the light, dark and polar styles keep their own
    // text colour), then the boxes from those attributes.
    void initialise(const Settings& s, int styleNum);

    // Colour box selections of the theme actions (no change handler runs).
    void selectFirstColour();
    void selectColour(const QColor& colour);
    // The text view's text colour (default attributes).
    void setViewColour(const QColor& colour);
    QColor viewColour() const { return m_viewColour; }

    // Values the close writes: the view's default font and colour; FontColor is 0 when the
    // colour box has its first entry selected and keeps the value read when the style does not
    // use it.
    QString fontNameToSave() const;
    int fontSizeToSave() const;
    int fontColorToSave() const;

    // "Line: %3d Col: %3d" for the editor in use, while it has the focus and holds text.
    void updateCaret();

    bool FUpdating = false;
    bool EditorEnterOn = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EditorTarget;
    void nameChanged();
    void sizeChanged();
    void colourChanged();
    void focusBack();
    void selectionChanged(QTextEdit* editor);
    void fillFromFont(const QFont& f);
    bool sizeFromBox(int& size);
    int findColour(const QColor& colour) const;

    AppContext& m_ctx;
    QFontComboBox* m_name;
    QComboBox* m_size;
    QComboBox* m_colour;
    QTextEdit* m_editor;
    std::unique_ptr<EditorTarget> m_normal;
    FontBarTarget* m_sender = nullptr;
    QColor m_viewColour = Qt::black;
    int m_styleNum = 0;
    int m_readColour = 0;
};

} // namespace lark::shell
