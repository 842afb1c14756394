#pragma once
// Puts the backup tool into a main window: the tool (handlers and state), the tab
// "DB File処理" and the lists panel Panel15, bound to DBBackup and to the window's close.
namespace lark::shell {
class TFrmLarksp;
}

namespace lark::backup::ui {

void installBackupUi(shell::TFrmLarksp& window);

} // namespace lark::backup::ui
