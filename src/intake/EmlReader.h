#pragma once
// ReadEmlFile: shows one Internet message file (or a file holding only an armored OpenPGP
// message) in the display and fills the header tab the store operation reads. ClearMsgDisp
// empties the display first.
#include "GpgDecryption.h"
#include "MessageDisplay.h"
#include "ParseAhead.h"
#include "TnefExtraction.h"
#include "shell/AppContext.h"

#include <QObject>
#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

namespace lark::intake {

class EmlReader : public QObject {
    Q_OBJECT
public:
    EmlReader(shell::AppContext& ctx, MessageDisplay& display, GpgDecryption& gpg, TnefExtraction& tnef,
              QObject* parent = nullptr);

    void ReadEmlFile(const QString& path);
    void ClearMsgDisp();

    // The pause after the attachment list is filled (lets the window repaint); 0 for headless
    // reading.
    int attachmentDelayMs = 100;
    // Whether the attachment list's icons and type names are looked up (not when nothing shows
    // the list).
    bool listIcons = true;
    // Whether the source memos (Memo1, Memo2) are filled (not when nothing shows them).
    bool fillSourceMemos = true;

    // Whether the bytes of the file last read are kept for takeFileBytes() (the store takes
    // them instead of reading the file again); otherwise they go when the reading ends.
    bool keepFileBytes = false;
    QByteArray takeFileBytes() { return std::exchange(m_fileBytes, {}); }

    // A reading of a file done ahead (ParseAhead): the next ReadEmlFile takes its bytes and
    // message instead of reading and parsing the file, when it reads that file.
    std::optional<ParsedFile> parsedAhead;

    // About the last ReadEmlFile: the file could not be read (text says why), or it was read but
    // holds no mail headers and no armored message.
    QString lastLoadError() const { return m_loadError; }
    bool lastWasMailData() const { return m_wasMailData; }

private:
    void fillHeaderTab(const MimeMessage& msg);
    // Returns false when the reading has to stop (GPGPath not usable).
    bool readParts(MimeMessage& msg, bool& pgpFound);
    bool readSinglePart(const MimeMessage& msg, const QString& path, bool& pgpFound);
    // Editor := the lines, or their decryption when they hold an armored message (JISFlg from
    // its armor header lines). False when the reading has to stop.
    bool showPlainText(const QStringList& lines, bool& pgpFound);

    shell::AppContext& m_ctx;
    MessageDisplay& m_display;
    GpgDecryption& m_gpg;
    TnefExtraction& m_tnef;
    QString m_path;
    QByteArray m_fileBytes; // the file as read (during a reading, or kept for the store)
    double m_zoom = 0.7;
    QString m_loadError;
    bool m_wasMailData = false;
    QString m_decryptFailure; // why armored text of this reading stayed encrypted
};

} // namespace lark::intake
