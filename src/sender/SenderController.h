#pragma once
// The bulk sender's handlers without widgets: the mode switch MLSender, the recipient list
// buttons, the template file buttons and the placeholders. The window renders the state and
// forwards clicks with the list row selected (-1: none); a handler given no row does nothing.
#include "SenderState.h"

#include <QObject>

#include <functional>

class QTextCursor;

namespace lark::shell {
class AppContext;
}

namespace lark::sender {

namespace texts {
inline const QString kCannotDeleteOwn = QStringLiteral("My MailAddressは削除できません");
inline const QString kNotUtf8 = QStringLiteral("utf-8文字コードセットで保存してください");
inline const QString kClearListQuestion =
    QStringLiteral("※（My MailAddress）を除く全てのリストを削除します。\r\n処理を行いますか？");
inline const QString kClearBodyQuestion = QStringLiteral("メッセージの内容を削除します。\r\n処理を行いますか？");
inline const QString kNoBody = QStringLiteral("メッセージ本文がありません");
} // namespace texts

class SenderController : public QObject {
    Q_OBJECT
public:
    SenderController(shell::AppContext& ctx, SenderState& state, QObject* parent = nullptr);

    shell::AppContext& ctx() { return m_ctx; }
    SenderState& state() { return m_state; }

    // The window's part of the mode switch (panels, tab, text view, drop targets); installed
    // by the window. on: the mode is being switched on.
    std::function<void(bool on)> showMode;

    // MLSender (the action has already toggled its check mark).
    void MLSenderExecute();

    // --- recipient list ---
    // "追加": the trimmed text; refuses empty, "　" and an entry already in the list.
    bool Button18Click(const QString& editText);
    // Whether an Edit12 text enables "追加" (it equals no entry).
    bool addEnabledFor(const QString& editText) const;
    // "Del": removes the row unless it is the sender's own entry (then the message).
    void Button4Click(int row);
    // "Up" / "Down": returns the moved entry's new row.
    int Button6Click(int row);
    int Button8Click(int row);
    // "全選択"/"全解除".
    void Button17Click();
    // "クリア": after Yes, the list holds the sender's own entry only (or nothing).
    void Button3Click();
    // "読込" / "保存": file dialogs starting in LData_Path.
    void Button14Click();
    void Button15Click();
    // "規定のアプリで編集": the list through "$MailAddressList.txt" and the desktop's editor.
    void Button27Click();

    // --- files to attach ---
    void Button21Click();
    void addAttachmentFiles(const QStringList& paths);

    // --- template ---
    void Button22Click(); // 読込
    void Button23Click(); // 保存
    void Button24Click(); // クリア
    void Button26Click(); // 規定のアプリで編集 (also the editor's pop-up item)
    // InsertC1..InsertC3: the placeholder with a blank on each side replaces the selection.
    static QString placeholderInsert(int n);
    static void insertPlaceholder(QTextCursor& cursor, int n);

signals:
    // The list was replaced from a file: the view clears its selection.
    void listReloaded();

private:
    QString dialogFolder() const;
    void rememberFolder(const QString& file);

    shell::AppContext& m_ctx;
    SenderState& m_state;
};

} // namespace lark::sender
