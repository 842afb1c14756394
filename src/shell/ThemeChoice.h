#pragma once
// The theme actions Theme0 to Theme4: a style change asks first and takes effect through a
// restart of the program.
#include "AppContext.h"

namespace lark::shell {

enum class ThemeOutcome {
    Unchanged, // the style in force was chosen again: nothing asked, nothing changed
    Declined,  // the question was not answered Yes: the style stays
    Restart,   // StyleNum holds the new style; the window closes and the program starts again
};

inline const QString kThemeRestartQuestion = QStringLiteral("スタイル変更を有効にするために\r\nプログラムを再起動します");

// Theme action n (0 to 4). Keeps the check marks right (the style in force stays checked unless
// the change goes ahead) and, on Yes, sets StyleNum and restartAfterClose; the saved style of a
// command-line start gives way to the choice.
ThemeOutcome chooseTheme(AppContext& ctx, int n);

} // namespace lark::shell
