/*
 * Handles a theme action. Choosing the style in force only re-checks it. Any other valid number
 * asks first. On Yes it records the new style and a restart. On any other answer it puts the check
 * marks back.
 */
#include "ThemeChoice.h"

#include "Styles.h"

namespace lark::shell {

namespace {

QString actionOf(int n)
{
    return QString::fromLatin1(kStyles[n].action);
}

} // namespace

ThemeOutcome chooseTheme(AppContext& ctx, int n)
{
    if (!isStyleNumber(n))
        return ThemeOutcome::Unchanged;
    ActionList& a = ctx.actions();
    if (n == ctx.StyleNum) {
        a.check(actionOf(n), true);
        return ThemeOutcome::Unchanged;
    }
    if (ctx.dialogs().confirm(kThemeRestartQuestion, platform::Answer::Yes) != platform::Answer::Yes) {
        // This moves the mark back from n to the style in force, when StyleNum is a valid number.
        a.check(actionOf(n), false);
        if (isStyleNumber(ctx.StyleNum))
            a.check(actionOf(ctx.StyleNum), true);
        return ThemeOutcome::Declined;
    }
    ctx.StyleNum = n;
    ctx.styleFromCommandLine = false; // the choice is what the close writes as Theme
    a.check(actionOf(n), true);
    ctx.restartAfterClose = true;
    return ThemeOutcome::Restart;
}

} // namespace lark::shell
