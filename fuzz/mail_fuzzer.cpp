// libFuzzer target for the Internet message reader as larkspurctl show and store run it: the
// input is a mail file read with readMailFile (GMime parse, header rules, part walk, TNEF
// hand-off to the decoder, the OpenPGP recognition up to the missing gpg path). Every outcome
// the reader reports (unreadable, not a mail file, a message box) is expected; a crash, a
// sanitizer report, a leak or a slow input (-timeout) is a finding.
#include "intake/HeadlessReader.h"
#include "platform/ScriptedDialogs.h"
#include "shell/AppContext.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Fixture {
    QTemporaryDir root;
    lark::shell::AppContext ctx;
    lark::platform::ScriptedDialogs dialogs;
    QString input;

    explicit Fixture(const QString& base) : root(base + QStringLiteral("/mail_fuzzer-XXXXXX"))
    {
        ctx.MyAppDataPath = root.path();
        ctx.setWorkingFolder(QDir(root.path()).filePath(QStringLiteral("mail_dat")));
        ctx.setDialogs(&dialogs);
        for (const QString& key : lark::shell::ParameterTable::keys())
            ctx.params().setValue(key, lark::shell::kDummyData); // no gpg: the reader stops there
        input = QDir(root.path()).filePath(QStringLiteral("input.eml"));
    }
};

Fixture* fixture = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    fixture = new Fixture(base);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile f(fixture->input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    fixture->dialogs.clear();
    lark::intake::HeadlessReadOptions options;
    options.anyExtension = true;
    const lark::intake::HeadlessReadResult read = lark::intake::readMailFile(fixture->ctx, fixture->input, options);
    // Nothing the message names leaves the working folder: the unpacked files stay in "2nd".
    for (const QString& name : read.attachments2)
        if (name.contains(QLatin1Char('/')))
            __builtin_trap();
    QDir(fixture->ctx.workingFolder()).removeRecursively();
    return 0;
}
