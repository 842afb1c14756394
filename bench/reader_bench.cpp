// larkspur_reader_bench: the window's reader (ReadEmlFile with the window's settings: icon
// lookups on, the pause after filling the list) over generated hostile messages, timed from
// inside one process. Prints "case=... seconds=... entries1=... entries2=... extractions=...
// peak_rss_kb=..." per case:
//   tnef-parts     a message with 200 winmail.dat parts (2 files each)
//   tnef-empty     one winmail.dat with 2,000 empty attachments (files of 0 bytes)
//   attachments    a message with 300 small attachments (the first list)
//   headers        10 MB of short header fields (peak memory; run it alone for its own figure)
// usage: larkspur_reader_bench [CASE...]   (all cases by default)
#include "intake/MessageDisplay.h"
#include "intake/ReaderSession.h"
#include "platform/ScriptedDialogs.h"
#include "shell/AppContext.h"
#include "tnef/TnefWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace lark;
using namespace lark::tnef::test;

namespace {

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QByteArray tnefStream(int attachments, bool withData)
{
    TnefWriter w;
    for (int i = 0; i < attachments; ++i) {
        w.renderData();
        w.attachment(IdAttachData, withData ? "data " + QByteArray::number(i) : QByteArray());
        w.attachment(IdAttachment,
                     propertyList({unicodeProperty(PropAttachLongFilename, QStringLiteral("file%1.txt").arg(i))}));
    }
    return w.bytes();
}

QByteArray multipart(const QList<QByteArray>& parts)
{
    QByteArray m = "From: a@example.jp\r\nSubject: bench\r\nMIME-Version: 1.0\r\n"
                   "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n";
    for (const QByteArray& p : parts)
        m += "--XX\r\n" + p;
    return m + "--XX--\r\n";
}

QByteArray tnefPart(const QByteArray& stream)
{
    return "Content-Type: application/ms-tnef; name=\"winmail.dat\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           + stream.toBase64() + "\r\n";
}

QByteArray makeCase(const QString& name)
{
    if (name == QLatin1String("tnef-parts")) {
        QList<QByteArray> parts;
        for (int i = 0; i < 200; ++i)
            parts << tnefPart(tnefStream(2, true));
        return multipart(parts);
    }
    if (name == QLatin1String("tnef-empty"))
        return multipart({tnefPart(tnefStream(2000, false))});
    if (name == QLatin1String("attachments")) {
        QList<QByteArray> parts;
        for (int i = 0; i < 300; ++i)
            parts << "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\"f"
                         + QByteArray::number(i) + (i % 3 == 0 ? ".pdf" : i % 3 == 1 ? ".txt" : ".doc")
                         + "\"\r\n\r\nx\r\n";
        return multipart(parts);
    }
    if (name == QLatin1String("headers")) {
        QByteArray m = "Subject: big header\r\n";
        for (int i = 0; m.size() < 10 * 1024 * 1024; ++i)
            m += "X-F: " + QByteArray::number(i) + "\r\n";
        return m + "\r\nbody\r\n";
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList cases = app.arguments().mid(1);
    if (cases.isEmpty())
        cases = {"tnef-parts", "tnef-empty", "attachments", "headers"};
    for (const QString& name : cases) {
        const QByteArray message = makeCase(name);
        if (message.isEmpty()) {
            std::fprintf(stderr, "unknown case %s\n", qPrintable(name));
            return 2;
        }
        QTemporaryDir settings;
        platform::ScriptedDialogs dialogs;
        shell::AppContext ctx;
        ctx.MyAppDataPath = settings.path();
        ctx.setDialogs(&dialogs);
        QDir().mkpath(ctx.secondLevelFolder());
        const QString file = QDir(settings.path()).filePath(QStringLiteral("bench.eml"));
        {
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(message);
        }
        intake::MessageDisplay display;
        intake::ReaderSession session(ctx, display); // the window's settings: icons, the pause
        QElapsedTimer t;
        t.start();
        session.reader.ReadEmlFile(file);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        std::printf("case=%s bytes=%lld seconds=%.3f entries1=%d entries2=%d extractions=%d peak_rss_kb=%ld\n",
                    qPrintable(name), static_cast<long long>(message.size()), seconds, display.count(1),
                    display.count(2), session.tnef.extractionCount(), peakRssKb());
        std::fflush(stdout);
    }
    return 0;
}
