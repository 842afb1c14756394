/*
 * Applies one of the numbered styles to the whole application and remembers its name. Style 0
 * returns to the widget style in force at the first call, with that style's standard palette.
 * Every other valid number uses Fusion with a palette built here. The first call records the
 * platform style, so it must come before any other style change.
 */
#include "StyleManager.h"

#include "shell/CommandLine.h"
#include "shell/Styles.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace lark::shell {

namespace {

// The kStyles name of the last style selected; empty until selectStyle succeeds.
QString g_current;
// The name of the widget style QApplication had at the first selectStyle call, kept so that style
// 0 can restore it.
QString g_platformStyle;

// Disabled controls: text in a grey that reads as "not available" on the palette's surfaces.
void setDisabledText(QPalette& p, const QColor& grey)
{
    // The grey goes to the disabled state of the three text roles only; enabled text keeps the
    // palette's own colours.
    for (QPalette::ColorRole r : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, r, grey);
    // Disabled Light is set to the palette's Base colour.
    p.setColor(QPalette::Disabled, QPalette::Light, p.color(QPalette::Base));
}

QPalette lightPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(243, 243, 243));
    p.setColor(QPalette::WindowText, QColor(26, 26, 26));
    p.setColor(QPalette::Base, QColor(255, 255, 255));
    p.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    p.setColor(QPalette::Text, QColor(26, 26, 26));
    p.setColor(QPalette::Button, QColor(251, 251, 251));
    p.setColor(QPalette::ButtonText, QColor(26, 26, 26));
    p.setColor(QPalette::Highlight, QColor(0, 95, 184));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::Link, QColor(0, 95, 184));
    setDisabledText(p, QColor(160, 160, 160));
    return p;
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(32, 32, 32));
    p.setColor(QPalette::WindowText, QColor(240, 240, 240));
    p.setColor(QPalette::Base, QColor(43, 43, 43));
    p.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
    p.setColor(QPalette::Text, QColor(240, 240, 240));
    p.setColor(QPalette::Button, QColor(55, 55, 55));
    p.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    p.setColor(QPalette::Highlight, QColor(76, 194, 255));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, QColor(43, 43, 43));
    p.setColor(QPalette::ToolTipText, QColor(240, 240, 240));
    p.setColor(QPalette::Link, QColor(76, 194, 255));
    // Unlike the other palettes, this one sets its disabled grey directly and leaves Disabled
    // Light at the default.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return p;
}

QPalette polarPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(232, 241, 250));
    p.setColor(QPalette::WindowText, QColor(20, 36, 56));
    p.setColor(QPalette::Base, QColor(250, 252, 255));
    p.setColor(QPalette::AlternateBase, QColor(238, 245, 252));
    p.setColor(QPalette::Text, QColor(20, 36, 56));
    p.setColor(QPalette::Button, QColor(221, 234, 247));
    p.setColor(QPalette::ButtonText, QColor(20, 36, 56));
    p.setColor(QPalette::Highlight, QColor(58, 134, 204));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(250, 252, 255));
    p.setColor(QPalette::ToolTipText, QColor(20, 36, 56));
    p.setColor(QPalette::Link, QColor(30, 100, 170));
    setDisabledText(p, QColor(140, 155, 172));
    return p;
}

QPalette classicPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(212, 208, 200));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(236, 233, 216));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, QColor(212, 208, 200));
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Highlight, QColor(10, 36, 106));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, Qt::black);
    setDisabledText(p, QColor(128, 128, 128));
    return p;
}

} // namespace

bool selectStyle(int n)
{
    if (!isStyleNumber(n))
        return false;
    // Recorded only once. "fusion" is the fallback name when no style object exists yet.
    if (g_platformStyle.isEmpty())
        g_platformStyle = QApplication::style() ? QApplication::style()->name() : QStringLiteral("fusion");
    if (n == 0) {
        QApplication::setStyle(QStyleFactory::create(g_platformStyle));
        // standardPalette replaces any palette set by an earlier numbered style.
        QApplication::setPalette(QApplication::style()->standardPalette());
    } else {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        switch (n) {
        case 1: QApplication::setPalette(lightPalette()); break;
        case 2: QApplication::setPalette(darkPalette()); break;
        case 3: QApplication::setPalette(polarPalette()); break;
        // Every other valid number gets the classic palette.
        default: QApplication::setPalette(classicPalette()); break;
        }
    }
    // kStyles is indexed by n, which isStyleNumber has already checked.
    g_current = QString::fromUtf8(kStyles[n].name);
    return true;
}

void selectStartStyle(const StartOptions& options, int savedTheme)
{
    // A command-line style number wins over the saved Theme. An invalid number changes nothing,
    // because selectStyle refuses it.
    selectStyle(options.styleNumber ? *options.styleNumber : savedTheme);
}

bool systemStyleInForce()
{
    // True before any style has been selected, and while the selected style's kStyles name is
    // "Windows".
    return g_current.isEmpty() || g_current == QLatin1String("Windows");
}

QString currentStyleName()
{
    return g_current;
}

} // namespace lark::shell
