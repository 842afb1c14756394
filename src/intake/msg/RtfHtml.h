#pragma once
// HTML encapsulated in RTF (an RTF body that starts with \fromhtml1): the text of the
// \*\htmltag groups is the HTML markup, the text outside them that is not switched off by
// \htmlrtf is the HTML text; everything else is RTF for RTF readers only.
#include <QByteArray>
#include <QString>

#include <optional>

namespace lark::intake::msg {

// The HTML; nullopt when the RTF does not encapsulate HTML. defaultCodePage is used until the
// RTF names one (\ansicpgN).
std::optional<QString> htmlFromRtf(const QByteArray& rtf, int defaultCodePage = 1252);

} // namespace lark::intake::msg
