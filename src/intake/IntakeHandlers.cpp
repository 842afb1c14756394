/*
 * Builds the message-intake side of the window and ties it to the shared context. It creates one
 * MessageDisplay, which a ReaderSession, AttachmentActions and MailIntake all share. It then binds
 * named actions to their handlers and installs callbacks on the context, so other parts can clear,
 * read and query the shown message. Context callbacks that capture this are reset in the
 * destructor.
 */
#include "IntakeHandlers.h"

#include <QFileInfo>

namespace lark::intake {

// m_session, m_attachments and m_intake dereference *m_display and m_session->reader while being
// built, so m_display and m_session must already exist when these initializers run.
IntakeHandlers::IntakeHandlers(shell::AppContext& ctx, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_display(std::make_unique<MessageDisplay>()),
      m_session(std::make_unique<ReaderSession>(ctx, *m_display)),
      m_attachments(std::make_unique<AttachmentActions>(ctx, *m_display)),
      m_intake(std::make_unique<MailIntake>(ctx, *m_display, m_session->reader))
{
    connectAction("MessageOpen", [this] { m_intake->MessageOpen(); });

    // The handlers capture raw pointers into objects owned by this instance. The connections use
    // this as their context, so they end when this object is destroyed.
    AttachmentActions* at = m_attachments.get();
    connectAction("SavetoDisk", [at] { at->SavetoDisk(); });
    connectAction("SaveToDiskA1", [at] { at->SaveToDiskA1(); });
    connectAction("SaveToDiskA2", [at] { at->SaveToDiskA2(); });
    connectAction("OpenWith", [at] { at->OpenWith(); });
    connectAction("OpenWithA1", [at] { at->OpenWithA1(); });
    connectAction("OpenWithA2", [at] { at->OpenWithA2(); });
    connectAction("OpenWithRTF", [at] { at->OpenWithRTF(); });
    connectAction("OpenWithTXT", [at] { at->OpenWithTXT(); });

    GpgDecryption* gpg = &m_session->gpg;
    connectAction("DecryptGpg", [gpg] { gpg->DecryptGpg(); });
    connectAction("DecryptGpgA1", [gpg] { gpg->DecryptGpgA1(); });
    connectAction("SaveToDiskDGpg", [gpg] { gpg->SaveToDiskDGpg(); });
    connectAction("SaveToDiskD1Gpg", [gpg] { gpg->SaveToDiskD1Gpg(); });
    connectAction("SaveToDiskD2Gpg", [gpg] { gpg->SaveToDiskD2Gpg(); });

    // Notes collected during the unpack go to status field 2 even when the unpack failed; notes
    // {"a","b"} become "a／b". A failed unpack then also shows its error text in a dialog.
    connectAction("DecryptTnefA1", [this] {
        const Status unpacked = m_session->tnef.DecryptTnefA1();
        if (const QStringList notes = m_session->tnef.takeNotes(); !notes.isEmpty())
            m_ctx.setStatus(2, notes.join(QStringLiteral("／")));
        if (!unpacked.ok())
            m_ctx.dialogs().error(unpacked.errorText());
    });

    m_ctx.clearMsgDisp = [this] { m_session->reader.ClearMsgDisp(); };
    m_ctx.readEmlFile = [this](const QString& path) { m_session->reader.ReadEmlFile(path); };
    m_ctx.readMsgFile = [this](const QString& path) { return m_session->msgReader.ReadMsgFile(path); };
    // The error text is shown whenever it is non-empty, whatever the returned flag says.
    m_attachments->saveOutlookAttachment = [this](const QString& caption, const QString& path) {
        QString error;
        const bool saved = m_session->msgReader.saveAttachment(caption, path, &error);
        if (!error.isEmpty())
            m_ctx.dialogs().error(error);
        return saved;
    };
    m_ctx.shownMessage = [this] { return shownMessage(); };
    m_ctx.dataMemoText = [this] { return m_display->memo1Text(); };
    // Picks the first visible page in the order HTML, then the first attachment list, then the
    // header page; the second attachment list is never chosen here.
    m_ctx.bringShownPageToFront = [this] {
        if (m_display->tabVisible(MsgPage::Html))
            m_display->setCurrentPage(MsgPage::Html);
        else if (m_display->tabVisible(MsgPage::Attachments1))
            m_display->setCurrentPage(MsgPage::Attachments1);
        else
            m_display->setCurrentPage(MsgPage::Header);
    };
}

// The context can outlive this object, so the callbacks installed by the constructor, which
// capture this, are cleared to keep later callers from reaching a destroyed object.
IntakeHandlers::~IntakeHandlers()
{
    m_ctx.clearMsgDisp = nullptr;
    m_ctx.readEmlFile = nullptr;
    m_ctx.readMsgFile = nullptr;
    m_ctx.shownMessage = nullptr;
    m_ctx.dataMemoText = nullptr;
    m_ctx.bringShownPageToFront = nullptr;
}

// The action is looked up by its Latin-1 name. With this as receiver, the connection ends when
// this object is destroyed.
void IntakeHandlers::connectAction(const char* name, std::function<void()> handler)
{
    connect(m_ctx.actions().get(QString::fromLatin1(name)), &QAction::triggered, this,
            [handler = std::move(handler)] { handler(); });
}

// mailFile is the working copy awk_MessageFile when it is set and names an existing regular file
// (a ".msg" read from its copy); otherwise it is the original MessageFile.
shell::ShownMessage IntakeHandlers::shownMessage() const
{
    shell::ShownMessage s = m_display->shownMessage(m_ctx.MDatType);
    s.mailFile = (!m_ctx.awk_MessageFile.isEmpty() && QFileInfo(m_ctx.awk_MessageFile).isFile())
        ? m_ctx.awk_MessageFile
        : m_ctx.MessageFile;
    return s;
}

} // namespace lark::intake
