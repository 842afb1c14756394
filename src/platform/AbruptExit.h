#pragma once
// An exit() from inside the running program, not its normal end: Qt's X11 platform calls exit()
// from whatever event loop runs when its connection to the display breaks (the session ends,
// the display server dies). The exit handlers then run with the archive still attached, and
// the database client's handler waits for that attachment without end, spinning a processor.
//
// armAbruptExit() registers a handler that, during such an exit, ends the process at once
// (what the archive has committed is on the disk; an open transaction is undone at the next
// opening, as after a crash). Exit handlers run in the reverse order of registration, so it
// must be armed after the database client has registered its own (after the first attach).
// disarmAbruptExit() marks the normal end: every handler then runs as usual.
namespace lark::platform {

void armAbruptExit();
void disarmAbruptExit();

} // namespace lark::platform
