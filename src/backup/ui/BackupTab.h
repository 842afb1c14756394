#pragma once
// The tab "DB File処理" (TabSheet7): the option panel Panel5 (selection buttons, run and done,
// the naming controls, the mask editor), the browser Panel16 and the bottom strip Panel4 (the
// database target with "接続check" and the backup folder). It renders the tool's state and
// forwards the user's events to the tool.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace lark::backup {
class BackupTool;
}

namespace lark::backup::ui {

class BackupBrowser;

class BackupTab : public QWidget {
    Q_OBJECT
public:
    BackupTab(BackupTool& tool, QWidget* parent = nullptr);

    // Puts the state on the controls.
    void render();

    QWidget* Panel5 = nullptr;
    BackupBrowser* Panel16 = nullptr;
    QWidget* Panel4 = nullptr;
    QToolButton* btnFileSetA = nullptr;
    QToolButton* btnFileSetS = nullptr;
    QPushButton* Button16 = nullptr;
    QPushButton* Button7 = nullptr;
    QCheckBox* CheckBox8 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QCheckBox* CheckBox9 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QGroupBox* RadioGroup4 = nullptr;
    QRadioButton* separatorButton[4] = {};
    QCheckBox* CheckBox1 = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;
    QPushButton* Button20 = nullptr;
    QPushButton* Button19 = nullptr;
    QLineEdit* Edit11 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildOptionPanel();
    void buildBottomStrip();
    void placeMaskEditor();

    BackupTool& m_tool;
    bool m_rendering = false;
};

} // namespace lark::backup::ui
