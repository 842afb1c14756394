#pragma once
// The sender mode's widgets: the upper panel Panel17 (address entry, recipient list, list
// buttons, files to attach) and the tab "Mail 送信" (sender fields, body editor MEditor, the
// send sub-tabs). They render the sender's state and forward clicks to SenderController.
#include <QObject>
#include <QPointer>

class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTextEdit;
class QWidget;

namespace lark::shell {
class TFrmLarksp;
}

namespace lark::sender {
class SenderController;
class SenderState;
}

namespace lark::sender::ui {

class SenderView : public QObject {
    Q_OBJECT
public:
    SenderView(shell::TFrmLarksp& window, SenderState& state, SenderController& controller);

    // --- Panel17 ---
    QSplitter* Panel17Split = nullptr;
    QWidget* Panel10 = nullptr; // address panel
    QLineEdit* Edit12 = nullptr;
    QPushButton* Button18 = nullptr; // 追加
    QListView* CheckListBox1 = nullptr;
    QPushButton* Button4 = nullptr;  // Del
    QPushButton* Button6 = nullptr;  // Up
    QPushButton* Button8 = nullptr;  // Down
    QPushButton* Button17 = nullptr; // 全選択 / 全解除
    QPushButton* Button27 = nullptr; // 規定のアプリで編集
    QPushButton* Button14 = nullptr; // 読込
    QPushButton* Button15 = nullptr; // 保存
    QPushButton* Button3 = nullptr;  // クリア
    QWidget* Panel22 = nullptr;      // files to attach (drop target)
    QWidget* Panel13 = nullptr;      // its header
    QPushButton* Button21 = nullptr; // 添付読込
    QPushButton* Button25 = nullptr; // Del
    QListWidget* ListView3 = nullptr;

    // --- TabSheet8 ---
    QWidget* Panel18 = nullptr; // header: sender fields and the template buttons
    QLineEdit* Edit13 = nullptr;
    QLineEdit* Edit15 = nullptr;
    QLineEdit* Edit14 = nullptr;
    QPushButton* Button26 = nullptr; // 規定のアプリで編集
    QPushButton* Button22 = nullptr; // 読込
    QPushButton* Button23 = nullptr; // 保存
    QPushButton* Button24 = nullptr; // クリア
    QSplitter* TabSplit = nullptr;
    QTextEdit* MEditor = nullptr;
    QTabWidget* PageControl2 = nullptr;
    QWidget* MailerPage = nullptr; // "メーラー送信" (index 0)
    QWidget* DirectPage = nullptr; // "ダイレクト送信" (index 1)

    // The window's part of the mode switch.
    void showMode(bool on);
    // The selected row of the recipient list, -1 for none.
    int selectedRow() const;
    void selectRow(int row);

    // Layout rules by width (f = dpi / 96).
    void layoutAddressPanel(int width);
    void layoutAttachmentHeader(int width);
    void layoutHeaderPanel(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanel17();
    void buildTab();
    void buildEditorMenu();
    void connectList();
    void connectTab();
    void rebuildAttachmentView();
    bool handleDrop(QEvent* event);
    double f() const;

    shell::TFrmLarksp& m_w;
    SenderState& m_state;
    SenderController& m_ctl;
};

// Creates the sender's state (read from the settings and side files), its controller and the
// widgets of a main window, and binds MLSender, InsertC1..3, the edit actions and the close.
void installSenderUi(shell::TFrmLarksp& window);

} // namespace lark::sender::ui
