#pragma once
// The window side of the theme actions Theme0 to Theme4: the colour box and text colour of the
// chosen style, then the close that ends this run (the program starts again after it).
namespace lark::shell {

class TFrmLarksp;

void installThemeActions(TFrmLarksp& window);

} // namespace lark::shell
