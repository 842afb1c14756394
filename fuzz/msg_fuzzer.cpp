// libFuzzer target for the Outlook item reader: every input is opened as an item file and read
// the way ReadMsgFile reads it (every property the display takes, both bodies with the
// compressed RTF and its HTML, every attachment with its data, embedded items and saving them
// as files of their own); the same bytes also go straight through the compressed-RTF
// decompressor and the HTML de-encapsulator. An unreadable item is an expected outcome; a
// crash, a sanitizer report, a leak or a hang is a finding.
#include "intake/msg/CompressedRtf.h"
#include "intake/msg/MsgItem.h"
#include "intake/msg/RtfHtml.h"

#include <QDir>
#include <glib.h>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace lark::intake::msg;

namespace {

QString scratchFile()
{
    static QTemporaryDir* root = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return new QTemporaryDir(base + QStringLiteral("/msg_fuzzer-XXXXXX"));
    }();
    return root->path() + QStringLiteral("/embedded.msg");
}

void walk(const MsgItem& item, int depth)
{
    for (const char* tag : {"0x007d001f", "0x1035001f", "0x0c1a001f", "0x0c1f001f", "0x0040001f", "0x0076001f",
                            "0x0037001e", "0x3ffd0003", "0x0e060040", "0x10130102"})
        (void)item.property(QString::fromLatin1(tag));
    (void)item.receivedTime();
    (void)item.subject();
    (void)item.body();
    (void)item.htmlBody();
    (void)item.senderAddress();
    for (int n = 1; n <= item.attachmentCount(); ++n) {
        const MsgAttachment& a = item.attachment(n);
        (void)a.displayName();
        (void)a.extension();
        (void)a.contentId();
        (void)a.mimeType();
        (void)a.data();
        if (const auto inner = a.embeddedItem()) {
            walk(*inner, depth + 1);
            // An embedded item saved as a file of its own must open again.
            if (depth == 0 && a.saveAsFile(scratchFile()).ok())
                (void)MsgItem::openFile(scratchFile());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libgsf warns on stderr about every damaged directory; that slows the run down a lot.
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto rtf = decompressRtf(bytes))
        (void)htmlFromRtf(*rtf);
    (void)htmlFromRtf(bytes);

    auto item = MsgItem::openBytes(bytes);
    if (item.ok())
        walk(**item, 0);
    return 0;
}
