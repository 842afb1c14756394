#pragma once
// The controls of the two send sub-tabs: "メーラー送信" (RadioGroup1, Label25, Edit16, Button9)
// and "ダイレクト送信" (Edit17..Edit20, RadioGroup2, BitBtn1, Button10, Button11 and the check box
// for SMTP_VerifyCert). They render SendController's settings and forward edits and clicks.
#include <QObject>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lark::shell {
class TFrmLarksp;
}

namespace lark::sender {
class SendController;
class SenderState;
}

namespace lark::sender::ui {

class SenderView;

class SendPages : public QObject {
    Q_OBJECT
public:
    SendPages(shell::TFrmLarksp& window, SenderView& view, SendController& controller);

    // "メーラー送信"
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* mailerButtons = nullptr;
    QLabel* Label25 = nullptr;
    QLineEdit* Edit16 = nullptr;
    QPushButton* Button9 = nullptr;
    // "ダイレクト送信"
    QLineEdit* Edit17 = nullptr;
    QLineEdit* Edit18 = nullptr;
    QLineEdit* Edit19 = nullptr;
    QGroupBox* RadioGroup2 = nullptr;
    QButtonGroup* encodingButtons = nullptr;
    QLineEdit* Edit20 = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QPushButton* Button10 = nullptr;
    QPushButton* Button11 = nullptr;
    QCheckBox* CheckBoxVerifyCert = nullptr;

    void BitBtn1Click();

private:
    void buildMailerPage();
    void buildDirectPage();
    void showAccountEnabled();

    shell::TFrmLarksp& m_w;
    SenderView& m_view;
    SendController& m_ctl;
};

// Creates the send controller (settings and password read) and the controls of both sub-tabs.
SendPages* installSendPages(shell::TFrmLarksp& window, SenderView& view, SenderState& state);

} // namespace lark::sender::ui
