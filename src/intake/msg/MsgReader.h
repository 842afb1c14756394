#pragma once
// ReadMsgFile: shows one Outlook item file (".msg") in the display and fills the header tab the
// store operation reads, like ReadEmlFile does for Internet messages. The item is read by the
// program itself (MsgItem); LMItem stays open after the reading for saving its attachments.
#include "MsgItem.h"
#include "intake/MessageDisplay.h"
#include "shell/AppContext.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace lark::intake {
class EmlReader;
class GpgDecryption;
}

namespace lark::intake::msg {

class MsgReader : public QObject {
    Q_OBJECT
public:
    MsgReader(shell::AppContext& ctx, MessageDisplay& display, GpgDecryption& gpg, EmlReader& clearer,
              QObject* parent = nullptr);

    // Shows the item at path (a working copy). False when the file is no Outlook item: the
    // display then shows only "** メール内容が読めませんでした **" and nothing can be stored.
    bool ReadMsgFile(const QString& path);

    // Saves the first attachment of the shown item whose list name is caption to path (the
    // attachment list's save and open actions). False when the item has no such attachment or
    // the file could not be written (error says why).
    bool saveAttachment(const QString& caption, const QString& path, QString* error = nullptr) const;

    // The item shown last (nullptr before the first reading or after an unreadable file).
    std::shared_ptr<MsgItem> LMItem;

    // The pause after each listed attachment (0 for headless reading).
    int attachmentDelayMs = 100;
    bool listIcons = true;

    // About the last reading: why the file could not be read ("" when it was read).
    QString lastLoadError() const { return m_loadError; }

private:
    void fillHeaderTab(const MsgItem& item);
    // Lists the attachments (all but the encrypted part) and builds IdMessage1 from them.
    void listAttachments(const MsgItem& item);
    void showEncryptedPart(const MsgAttachment& attachment);

    shell::AppContext& m_ctx;
    MessageDisplay& m_display;
    GpgDecryption& m_gpg;
    EmlReader& m_clearer;
    double m_zoom = 0.7;
    QString m_loadError;
};

} // namespace lark::intake::msg
