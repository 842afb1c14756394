// Sending through Thunderbird: the compose argument, quoted so that no text can change a field,
// the program started with an argument list (a stand-in that records its arguments), the key
// press and the path check; and the Outlook path, which has no Outlook to reach on Linux.
#include "SenderTestSupport.h"
#include "platform/ScriptedDialogs.h"
#include "sender/SendRun.h"
#include "sender/ThunderbirdCompose.h"

#include <QFileInfo>
#include <QMap>

using namespace lark;
using namespace lark::sender;

namespace {

// Thunderbird's reading of a compose argument: split at commas outside a value quoted right
// after "=", quotes removed, unquoted values percent-decoded.
QMap<QString, QString> thunderbirdReads(const QString& arg)
{
    // First pass: each comma that separates fields becomes the control character sep, while commas
    // inside a quoted value stay. Trace "a='x,y',b=z": the quote after "=" opens, the comma inside
    // stays, the quote before ",b" closes. The result splits into a='x,y' and b=z.
    QString data;
    const QChar sep(1);
    QChar quote;
    QChar prev;
    // Prev is set in the increment, so inside the body it is always the character before c. On the
    // first pass it is null.
    for (qsizetype i = 0; i < arg.size(); prev = arg[i], ++i) {
        const QChar c = arg[i];
        const QChar next = i + 1 < arg.size() ? arg[i + 1] : QChar();
        // A quote closes only when it matches the opening one and is followed by a comma or the
        // end of the text. A quote in mid-value is therefore kept as text.
        if (!quote.isNull() && c == quote && (next == QChar(',') || next.isNull())) {
            quote = QChar();
            data += c;
        } else if ((c == QChar('\'') || c == QChar('"')) && prev == QChar('=')) {
            if (quote.isNull())
                quote = c;
            data += c;
        } else if (c == QChar(',')) {
            data += quote.isNull() ? sep : c;
        } else {
            data += c;
        }
    }
    QMap<QString, QString> args;
    // A piece without "=" is dropped. The name is the text before the first "=", so an "=" inside
    // a value stays in the value.
    for (const QString& pair : data.split(sep)) {
        const qsizetype eq = pair.indexOf(QChar('='));
        if (eq < 0)
            continue;
        const QString name = pair.left(eq);
        const QString value = pair.mid(eq + 1);
        // Only values in single quotes, at least two characters long, are unwrapped as they stand.
        // Every other value, including one in double quotes, is percent-decoded.
        if (value.size() >= 2 && value.startsWith(QChar('\'')) && value.endsWith(QChar('\'')))
            args[name] = value.mid(1, value.size() - 2);
        else
            args[name] = QUrl::fromPercentEncoding(value.toUtf8());
    }
    return args;
}

// A stand-in Thunderbird: writes its arguments, NUL-separated, into a file beside itself.
QString makeStandIn(const QString& folder)
{
    const QString path = folder + QStringLiteral("/thunderbird");
    // The script appends each of its arguments followed by a NUL to args.bin beside itself.
    // Because of ">>", repeated starts add up in the same file.
    test::writeAll(path, QByteArray("#!/bin/sh\nprintf '%s\\0' \"$@\" >> \"$(dirname \"$0\")/args.bin\"\n"));
    // Owner read, write and execute, so the script can be started as a program.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QList<QStringList> recordedCalls(const QString& folder)
{
    QList<QStringList> calls;
    // Splitting at NUL leaves an empty last piece after the final NUL. The loop takes pieces in
    // pairs, one pair per call. Trace "-compose\0X\0-compose\0Y\0": five pieces give two calls,
    // the pairs at 0 and 2.
    const QList<QByteArray> parts = test::readAll(folder + QStringLiteral("/args.bin")).split('\0');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        calls << QStringList{QString::fromUtf8(parts[i]), QString::fromUtf8(parts[i + 1])};
    return calls;
}

} // namespace

TEST(ThunderbirdCompose, WorkedExampleGivesThePiecesInOrder)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    test::writeAll(pdf, "%PDF");
    const ComposeInput in{QStringLiteral("SNDR"), QStringLiteral("sndr@example.jp"), QStringLiteral("NAMEA"),
                          QStringLiteral("namea@example.com"), QStringLiteral("ご案内"), QStringLiteral("NAMEA 様"), {pdf}};
    // Fields come in the order from, to, subject, body, attachment. The single attachment path is
    // wrapped in single quotes.
    EXPECT_EQ(thunderbirdArguments(in),
              (QStringList{QStringLiteral("-compose"),
                           QStringLiteral("from=SNDR <sndr@example.jp>,to=NAMEA <namea@example.com>,subject=ご案内,"
                                          "body=NAMEA 様,attachment='") + pdf + QStringLiteral("'")}));
}

TEST(ThunderbirdCompose, NoTextCanChangeAField)
{
    QTemporaryDir dir;
    const QString odd = dir.filePath(QStringLiteral("it's, odd.pdf"));
    const QString plain = dir.filePath(QStringLiteral("b.txt"));
    test::writeAll(odd, "x");
    test::writeAll(plain, "y");
    // Commas, both quote marks, percent signs and a body that imitates extra fields. None of them
    // may change what the reader sees as a field.
    const ComposeInput in{QStringLiteral("O'Brien, \"Sales\""), QStringLiteral("ob@example.jp"), QString(),
                          QStringLiteral("to@example.com"), QStringLiteral("50% off, today's 'deal'"),
                          QStringLiteral("Hello,\nto=evil@example.com,attachment='/etc/passwd'\n\"quoted\", 100%41 done',"),
                          {dir.filePath(QStringLiteral("missing.pdf")), odd, plain}};
    // Reads the argument back the way the helper at the top of the file does.
    const QMap<QString, QString> read = thunderbirdReads(thunderbirdComposeArgument(in));
    // QMap keeps its keys sorted, so this checks for exactly these five fields and no more.
    EXPECT_EQ(read.keys(), (QStringList{QStringLiteral("attachment"), QStringLiteral("body"), QStringLiteral("from"),
                                        QStringLiteral("subject"), QStringLiteral("to")}));
    EXPECT_EQ(read["from"], QStringLiteral("O'Brien, \"Sales\" <ob@example.jp>"));
    EXPECT_EQ(read["to"], QStringLiteral("to@example.com <to@example.com>")); // no name: the address
    EXPECT_EQ(read["subject"], in.subject);
    EXPECT_EQ(read["body"], in.body);
    // Only existing files, in order; the odd name as a file: URL that leads back to it.
    const QStringList files = read["attachment"].split(QChar(','));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(QUrl(files[0]).toLocalFile(), odd);
    EXPECT_EQ(files[1], plain);

    ComposeInput none = in;
    none.attachmentPaths = {dir.filePath(QStringLiteral("missing.pdf"))};
    // When only a missing file is given, no attachment field appears. The argument then ends with
    // the encoded body.
    EXPECT_FALSE(thunderbirdReads(thunderbirdComposeArgument(none)).contains(QStringLiteral("attachment")));
    EXPECT_TRUE(thunderbirdComposeArgument(none).endsWith(composeValue(in.body)));
}

TEST(ThunderbirdCompose, StartsTheProgramWithAnArgumentListAndWaitsForItsEnd)
{
    QTemporaryDir dir;
    const QString program = makeStandIn(dir.path());
    // The subject and body hold shell syntax. The recorded call must show them passed on as plain
    // argument text.
    const ComposeInput in{QStringLiteral("SNDR"), QStringLiteral("sndr@example.jp"), QStringLiteral("NAMEA"),
                          QStringLiteral("namea@example.com"), QStringLiteral("件名; rm -rf $HOME"),
                          QStringLiteral("本文 `id` $(id)\n二行目"), {}};
    QList<int> waits;
    QStringList statuses;
    int keyPresses = 0;
    bool ended = false;
    ThunderbirdHooks hooks;
    hooks.wait = [&](int ms) { waits << ms; };
    hooks.status = [&](const QString& s) { statuses << s; };
    hooks.pressKeys = [&] { ++keyPresses; return Status(); };
    hooks.processEnded = [&] { ended = true; };
    const Status s = SendThunderbirdMessage(QStringLiteral("  ") + program + QStringLiteral(" "), in, hooks);
    ASSERT_TRUE(s.ok()) << s.errorText().toStdString();
    // Exactly one start, with exactly the list that thunderbirdArguments builds for this input.
    EXPECT_EQ(recordedCalls(dir.path()), QList<QStringList>{thunderbirdArguments(in)});
    EXPECT_EQ(keyPresses, 1);
    EXPECT_TRUE(ended);
    ASSERT_FALSE(waits.isEmpty());
    // The first pause asked for is one second.
    EXPECT_EQ(waits.first(), 1000);
    EXPECT_EQ(statuses.first(), QStringLiteral("送信中 To:NAMEA"));
    // The status line is cleared once the message is done.
    EXPECT_EQ(statuses.last(), QString());
}

TEST(ThunderbirdCompose, WithoutXTestTheUserIsToldAndTheMessageIsNotCountedAsSent)
{
    QTemporaryDir dir;
    const QString program = makeStandIn(dir.path());
    const QByteArray display = qgetenv("DISPLAY");
    // With no DISPLAY the shortcut cannot be pressed. The reason tells the user to press
    // Ctrl+Enter instead.
    qunsetenv("DISPLAY");
    const Status keys = pressSendShortcut();
    EXPECT_FALSE(keys.ok());
    EXPECT_TRUE(keys.errorText().contains(QStringLiteral("Ctrl+Enter")));

    QStringList statuses;
    ThunderbirdHooks hooks;
    hooks.status = [&](const QString& s) { statuses << s; };
    const ComposeInput in{QStringLiteral("S"), QStringLiteral("s@example.jp"), {}, QStringLiteral("t@example.com"),
                          QStringLiteral("x"), QStringLiteral("y"), {}};
    const Status s = SendThunderbirdMessage(program, in, hooks);
    // DISPLAY is restored only when it held a value, before the checks that follow.
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(recordedCalls(dir.path()).size(), 1); // the compose window was opened for the user
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                            [](const QString& t) { return t.contains(QStringLiteral("Ctrl+Enter")); }));
}

TEST(ThunderbirdCompose, AProgramThatCannotStartShowsError)
{
    QStringList messages;
    ThunderbirdHooks hooks;
    hooks.message = [&](const QString& m) { messages << m; };
    const ComposeInput in{QStringLiteral("S"), QStringLiteral("s@example.jp"), {}, QStringLiteral("t@example.com"),
                          QStringLiteral("x"), QStringLiteral("y"), {}};
    const Status s = SendThunderbirdMessage(QStringLiteral("/nonexistent/thunderbird"), in, hooks);
    EXPECT_FALSE(s.ok());
    // The only message shown is the text "ERROR".
    EXPECT_EQ(messages, QStringList{QStringLiteral("ERROR")});
}

namespace {

SendRunInput mailerInput(SendPath path, const QString& thdrPath)
{
    SendRunInput in;
    in.path = path;
    in.thunderbirdPath = thdrPath;
    // Two checked recipients around an unchecked one. Only NAMEA has a name.
    in.entries = {{QStringLiteral("NAMEA <namea@example.com>"), QStringLiteral("namea@example.com"), QStringLiteral("NAMEA"), {}, true},
                  {QStringLiteral("off@example.com"), QStringLiteral("off@example.com"), {}, {}, false},
                  {QStringLiteral("b@example.com"), QStringLiteral("b@example.com"), {}, {}, true}};
    in.sender = {QStringLiteral("sndr@example.jp"), QStringLiteral("sndr@example.jp"), {}, {}, false};
    in.senderName = QStringLiteral("SNDR");
    in.templateText = QStringLiteral("[$ToName] 様");
    in.subject = QStringLiteral("ご案内");
    return in;
}

SendRunHooks mergeHooks(QList<int>* waits)
{
    SendRunHooks hooks;
    hooks.mergeBody = [](const MergeRequest& r) {
        QString t = r.templateText;
        return t.replace(QStringLiteral("[$ToName]"), r.toName.isEmpty() ? r.toAddress : r.toName);
    };
    // Only pauses of a second or more are recorded, so the shorter pauses do not appear in the
    // expected lists. The lambda holds the caller's pointer, so that list must outlive the hooks.
    hooks.wait = [waits](int ms) { if (ms >= 1000) *waits << ms; };
    return hooks;
}

} // namespace

TEST(MailerSendRun, ThunderbirdRunStartsOneComposePerCheckedRecipient)
{
    QTemporaryDir dir;
    const QString program = makeStandIn(dir.path());
    QList<int> waits;
    SendRunHooks hooks = mergeHooks(&waits);
    platform::ScriptedDialogs dialogs;
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY"); // no key presses into the desktop of whoever runs the tests
    const SendReport report = SendRun(mailerInput(SendPath::Thunderbird, program), hooks, dialogs).runMailer();
    if (!display.isEmpty())
        qputenv("DISPLAY", display);

    const QList<QStringList> calls = recordedCalls(dir.path());
    // Two starts: the unchecked entry is skipped, and no compose is started for the sender.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0][1], QStringLiteral("from=SNDR <sndr@example.jp>,to=NAMEA <namea@example.com>,subject=ご案内,body=NAMEA 様"));
    EXPECT_EQ(calls[1][1], QStringLiteral("from=SNDR <sndr@example.jp>,to=b@example.com <b@example.com>,subject=ご案内,body=b@example.com 様"));
    // Of the pauses of a second or more, each checked recipient gets 4000 and then 1000.
    EXPECT_EQ(waits, (QList<int>{4000, 1000, 4000, 1000}));
    // Without X11 the compose windows wait for the user: not counted as sent.
    EXPECT_EQ(report.failed, 2);
    EXPECT_TRUE(report.finalMessage.contains(QStringLiteral("Ctrl+Enter")));
}

TEST(MailerSendRun, ThunderbirdPathUnsetStopsAtOnce)
{
    // Three paths that cannot be used: a placeholder text, an empty path and a file that is not
    // there.
    for (const QString& path : {QStringLiteral("Dummy Data"), QString(), QStringLiteral("/nonexistent/thunderbird")}) {
        SendRunInput in = mailerInput(SendPath::Thunderbird, path);
        in.subject.clear(); // the path message comes before the blank-subject question
        platform::ScriptedDialogs dialogs;
        // Empty hooks are enough, because the run stops before it needs any of them.
        const SendReport report = SendRun(in, {}, dialogs).runMailer();
        EXPECT_FALSE(report.ran);
        // The run asks its question, shows the path message and stops without running.
        EXPECT_EQ(dialogs.texts(), (QStringList{texts::mailerQuestion, texts::thunderbirdPath}));
    }
}

TEST(MailerSendRun, OutlookCannotBeReachedOnLinux)
{
    QList<int> waits;
    SendRunHooks hooks = mergeHooks(&waits);
    platform::ScriptedDialogs dialogs;
    const SendReport report = SendRun(mailerInput(SendPath::Outlook, {}), hooks, dialogs).runMailer();
    const QString unstable = QString::fromUtf8(kOutlookUnstable);
    // Four dialogs: the question, one unstable message for each of the two checked recipients, and
    // the summary with two failures.
    ASSERT_EQ(dialogs.texts().size(), 4);
    EXPECT_EQ(dialogs.texts()[1], unstable);
    EXPECT_EQ(dialogs.texts()[2], unstable);
    EXPECT_EQ(report.sent, 0);
    EXPECT_EQ(report.failed, 2);
    EXPECT_TRUE(dialogs.texts()[3].contains(QStringLiteral("失敗 2 件")));
    // One 5000 ms pause for each checked recipient.
    EXPECT_EQ(waits, (QList<int>{5000, 5000}));
}

namespace {

// Logs every call in order. Only the account name "Work" can be selected; every other step
// succeeds.
struct FakeItem : OutlookMailItem {
    QStringList* log;
    explicit FakeItem(QStringList* l) : log(l) {}
    bool addRecipient(const QString& a) override { *log << QStringLiteral("to ") + a; return true; }
    bool setSubject(const QString& s) override { *log << QStringLiteral("subject ") + s; return true; }
    bool setBody(const QString& b) override { *log << QStringLiteral("body ") + b; return true; }
    bool setSendUsingAccount(const QString& n) override { *log << QStringLiteral("account ") + n; return n == QStringLiteral("Work"); }
    bool addAttachment(const QString& p) override { *log << QStringLiteral("attach ") + QFileInfo(p).fileName(); return true; }
    bool send() override { *log << QStringLiteral("send"); return true; }
};
// Every item it creates writes into the same log.
struct FakeApp : OutlookApplication {
    QStringList* log;
    explicit FakeApp(QStringList* l) : log(l) {}
    std::unique_ptr<OutlookMailItem> createMailItem() override { return std::make_unique<FakeItem>(log); }
};
// Running always hands back an application and start always gives nullptr, so only the
// running-application path is used here.
struct FakeOutlook : OutlookAutomation {
    QStringList log;
    std::unique_ptr<OutlookApplication> running() override { return std::make_unique<FakeApp>(&log); }
    std::unique_ptr<OutlookApplication> start() override { return nullptr; }
};

} // namespace

TEST(MailerSendRun, OutlookStepsUseTheBareAddressTheAccountAndExistingFiles)
{
    QTemporaryDir dir;
    test::writeAll(dir.filePath(QStringLiteral("b.pdf")), "x");
    FakeOutlook outlook;
    // a.pdf is never written, so only b.pdf exists on disk.
    OutlookInput in{QStringLiteral("to@example.com"), QStringLiteral("件名"), QStringLiteral("本文"), QStringLiteral("Work"),
                    {dir.filePath(QStringLiteral("a.pdf")), dir.filePath(QStringLiteral("b.pdf"))}};
    EXPECT_TRUE(SendOutlookMessage(outlook, in, {}).ok());
    // The recipient, subject, body, account, the one existing file, then send, in this order.
    EXPECT_EQ(outlook.log, (QStringList{QStringLiteral("to to@example.com"), QStringLiteral("subject 件名"),
                                        QStringLiteral("body 本文"), QStringLiteral("account Work"),
                                        QStringLiteral("attach b.pdf"), QStringLiteral("send")}));
    // Selecting an unknown account fails. The send must then fail without send ever being called.
    in.accountName = QStringLiteral("Unknown");
    outlook.log.clear();
    EXPECT_FALSE(SendOutlookMessage(outlook, in, {}).ok());
    EXPECT_FALSE(outlook.log.contains(QStringLiteral("send")));
}

TEST(ThunderbirdCompose, XTestPressesTheKeysWhereThereIsAnX11Display)
{
    // Needs a real X11 display. Without one the test is skipped rather than failed.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X11 display (run under xvfb-run to check the key press)";
    const Status keys = pressSendShortcut();
    EXPECT_TRUE(keys.ok()) << keys.errorText().toStdString();
}
