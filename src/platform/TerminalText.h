#pragma once
// Text for a terminal: message texts (subjects, names, bodies) printed by larkspurctl must not
// carry escape sequences (OSC, CSI) or direction overrides that the terminal would act on.
#include <QString>

namespace lark::platform {

enum class LineBreaks { Escape, Keep };

// Every control character (C0, DEL, C1) and every bidirectional mark, embedding, override or
// isolate written as "\xHH" (below U+0100) or "\uHHHH". With LineBreaks::Keep, "\n" stays
// (a "\r" before it is dropped) and a tab stays, for multi-line texts such as a body.
QString escapeControls(const QString& text, LineBreaks lineBreaks = LineBreaks::Escape);

} // namespace lark::platform
