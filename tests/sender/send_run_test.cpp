// The SMTP send run's rules without a server: the questions and silent ends, skipped entries,
// the record copy rule, the character set left by the last parse, and the counting of failures.
#include "platform/ScriptedDialogs.h"
#include "sender/SendRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lark;
using namespace lark::sender;
using platform::Answer;

namespace {

// An empty charset means the entry carries no charset of its own.
RecipientEntry entry(const QString& text, const QString& address, bool checked, const QString& charset = {})
{
    RecipientEntry e;
    e.text = text;
    e.address = address;
    e.charset = charset;
    e.checked = checked;
    return e;
}

SendRunInput baseInput()
{
    SendRunInput in;
    in.entries = {entry(QStringLiteral("a@example.com"), QStringLiteral("a@example.com"), true),
                  entry(QStringLiteral("b@example.com"), QStringLiteral("b@example.com"), true)};
    in.sender = entry(QStringLiteral("me@example.jp"), QStringLiteral("me@example.jp"), false);
    in.senderName = QStringLiteral("Me");
    in.templateText = QStringLiteral("Hello [$ToName]");
    in.subject = QStringLiteral("Subject");
    return in;
}

// One deliverSmtp call as the harness saw it; number is the message's place in the run, starting
// at 1.
struct Delivered {
    QString to;
    QString charset;
    int number;
};

// Runs SendRun::runSmtp with hooks that record each delivery instead of connecting. outcome picks
// each delivery's status (success by default), and selectionCleared counts clearSelection calls.
struct Harness {
    platform::ScriptedDialogs dialogs;
    QList<Delivered> delivered;
    int selectionCleared = 0;
    std::function<Status(const QString& to)> outcome = [](const QString&) { return Status(); };

    SendReport run(const SendRunInput& in)
    {
        SendRunHooks hooks;
        hooks.clearSelection = [this] { ++selectionCleared; };
        hooks.deliverSmtp = [this](const SmtpEnvelope& env, const BuiltMessage& m, int number) {
            delivered << Delivered{env.to, m.charset, number};
            return outcome(env.to);
        };
        // A new SendRun is built for each call, but the dialogs object is shared, so its texts
        // build up across runs of one Harness.
        return SendRun(in, hooks, dialogs).runSmtp();
    }
    QStringList recipients() const
    {
        QStringList l;
        for (const Delivered& d : delivered)
            l << d.to;
        return l;
    }
};

} // namespace

// In each case the run must stop before any delivery: ran stays false, nothing is delivered, the
// selection is untouched, and exactly the listed texts are shown. A confirm with no scripted
// answer counts as Yes, as the send at the end of this test shows. So the empty-template,
// empty-list and no-address cases stop silently after the question.
TEST(SendRun, QuestionsAndSilentEnds)
{
    struct Case {
        const char* name;
        std::function<void(SendRunInput&)> change;
        QList<Answer> answers;
        QStringList texts;
    };
    const QStringList askOnly{texts::smtpQuestion};
    const Case cases[] = {
        {"declined", [](SendRunInput&) {}, {Answer::No}, askOnly},
        {"empty template", [](SendRunInput& in) { in.templateText.clear(); }, {}, askOnly},
        {"empty list", [](SendRunInput& in) { in.entries.clear(); }, {}, askOnly},
        {"sender without address", [](SendRunInput& in) { in.sender.address.clear(); }, {}, askOnly},
        {"blank subject declined", [](SendRunInput& in) { in.subject = QStringLiteral("  "); }, {Answer::Yes, Answer::No},
         {texts::smtpQuestion, texts::blankSubject}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendRunInput in = baseInput();
        c.change(in);
        Harness h;
        h.dialogs.confirmAnswers = c.answers;
        const SendReport r = h.run(in);
        EXPECT_FALSE(r.ran);
        EXPECT_TRUE(h.delivered.isEmpty());
        EXPECT_EQ(h.dialogs.texts(), c.texts);
        EXPECT_EQ(h.selectionCleared, 0);
    }

    // A blank subject answered with Yes sends.
    SendRunInput in = baseInput();
    // Both confirmations get the default answer. The run sends three messages and then clears the
    // selection once.
    in.subject.clear();
    Harness h;
    const SendReport r = h.run(in);
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(h.recipients().size(), 3);
    EXPECT_EQ(h.selectionCleared, 1);
}

TEST(SendRun, RecordCopyGoesToTheSenderUnlessTheSenderWasACheckedRecipient)
{
    {
        Harness h;
        SendRunInput in = baseInput();
        in.entries << entry(QStringLiteral("Me <ME@Example.JP>"), QStringLiteral("ME@Example.JP"), true);
        h.run(in);
        EXPECT_EQ(h.recipients(), (QStringList{QStringLiteral("a@example.com"), QStringLiteral("b@example.com"),
                                               QStringLiteral("ME@Example.JP")}));
    }
    {
        Harness h;
        SendRunInput in = baseInput();
        // A matching but unchecked entry does not count. The copy goes to the sender, is marked
        // recordCopy and is numbered 3, because the unchecked entry gets no number.
        in.entries << entry(QStringLiteral("Me <me@example.jp>"), QStringLiteral("me@example.jp"), false);
        const SendReport r = h.run(in);
        EXPECT_EQ(h.recipients().last(), QStringLiteral("me@example.jp"));
        EXPECT_TRUE(r.results.last().recordCopy);
        EXPECT_EQ(h.delivered.last().number, 3);
    }
    {
        // Nothing checked: only the record copy.
        Harness h;
        SendRunInput in = baseInput();
        for (RecipientEntry& e : in.entries)
            e.checked = false;
        const SendReport r = h.run(in);
        EXPECT_EQ(h.recipients(), QStringList{QStringLiteral("me@example.jp")});
        EXPECT_EQ(r.sent, 1);
        EXPECT_EQ(h.dialogs.texts().last(), texts::allSent);
    }
}

// An entry's own charset wins over defaultCharset. The record copy takes the charset left by the
// last parsed entry: b has none in the first block, so the copy gets JIS.
TEST(SendRun, CharsetComesFromTheOptionSymbolElseTheChoice)
{
    {
        Harness h;
        SendRunInput in = baseInput();
        in.entries[0].charset = QString::fromLatin1(kCharsetUtf8);
        in.defaultCharset = QString::fromLatin1(kCharsetJis);
        h.run(in);
        ASSERT_EQ(h.delivered.size(), 3);
        EXPECT_EQ(h.delivered[0].charset, QString::fromLatin1(kCharsetUtf8));
        EXPECT_EQ(h.delivered[1].charset, QString::fromLatin1(kCharsetJis));
        EXPECT_EQ(h.delivered[2].charset, QString::fromLatin1(kCharsetJis)); // the last parse had no symbol
    }
    {
        Harness h;
        SendRunInput in = baseInput();
        // defaultCharset is not set here, yet the copy gets UTF-8 because b was the last entry
        // parsed.
        in.entries[1].charset = QString::fromLatin1(kCharsetUtf8);
        h.run(in);
        EXPECT_EQ(h.delivered[2].charset, QString::fromLatin1(kCharsetUtf8)); // left by the last parse
    }
    {
        Harness h;
        SendRunInput in = baseInput();
        in.entries.clear();
        // No entry is sent, so the only message is the copy, and it takes the sender entry's own
        // charset.
        in.entries << entry(QStringLiteral("x@example.com"), QStringLiteral("x@example.com"), false);
        in.sender.charset = QString::fromLatin1(kCharsetUtf8);
        in.defaultCharset = QString::fromLatin1(kCharsetJis);
        h.run(in);
        ASSERT_EQ(h.delivered.size(), 1);
        EXPECT_EQ(h.delivered[0].charset, QString::fromLatin1(kCharsetUtf8)); // the sender's own symbol
    }
}

TEST(SendRun, SkippedEntriesAreNotFailures)
{
    Harness h;
    SendRunInput in = baseInput();
    // A checked entry with no address is skipped and keeps its place at index 1 of results. It
    // counts as skipped, not failed, so the final message is still allSent.
    in.entries.insert(1, entry(QStringLiteral("\"Name\" <x@example.com> >U"), QString(), true, QStringLiteral("UTF-8")));
    const SendReport r = h.run(in);
    EXPECT_EQ(r.sent, 3);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(r.results[1].outcome, Outcome::Skipped);
    EXPECT_EQ(h.dialogs.texts().last(), texts::allSent);
}

TEST(SendRun, EveryFailureIsCountedAndTheFirstReasonReported)
{
    Harness h;
    // One delivery returns an error status and another throws. Both count as failed; the status is
    // reported with the address in front, and the exception text becomes that result's reason.
    h.outcome = [](const QString& to) -> Status {
        if (to == QStringLiteral("a@example.com"))
            return makeError(QStringLiteral("host:25: 接続できません"));
        if (to == QStringLiteral("me@example.jp"))
            throw std::runtime_error("record copy broke");
        return {};
    };
    const SendReport r = h.run(baseInput());
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(r.firstFailure, QStringLiteral("a@example.com: host:25: 接続できません"));
    EXPECT_EQ(r.results.last().reason, QStringLiteral("record copy broke"));
    // The counts and the first failure are joined with CRLF in the closing message.
    EXPECT_EQ(h.dialogs.texts().last(),
              QStringLiteral("送信 1 件、失敗 2 件\r\n最初の失敗: a@example.com: host:25: 接続できません"));
}

TEST(SendRun, BlankTemplateShowsItsMessageForEachMessage)
{
    Harness h;
    SendRunInput in = baseInput();
    // A template of only whitespace passes the check done before sending. Every message then fails
    // with noBody, so that message appears three times and nothing is delivered.
    in.templateText = QStringLiteral(" \n ");
    const SendReport r = h.run(in);
    EXPECT_TRUE(h.delivered.isEmpty());
    EXPECT_EQ(r.failed, 3);
    EXPECT_EQ(h.dialogs.texts().count(texts::noBody), 3);
}

TEST(SendRun, DryRunWritesEachMessageIntoAFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("out"));
    SendRunInput in = baseInput();
    in.entries << entry(QStringLiteral("odd"), QStringLiteral("../x/y@example.com"), true);
    SendRunHooks hooks;
    hooks.deliverSmtp = dryRunDelivery(folder);
    platform::ScriptedDialogs dialogs;
    const SendReport r = SendRun(in, hooks, dialogs).runSmtp();
    EXPECT_EQ(r.sent, 4);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("001-a@example.com.eml"), QStringLiteral("002-b@example.com.eml"),
                           QStringLiteral("003-_.._x_y@example.com.eml"), QStringLiteral("004-me@example.jp.eml")}));
    QFile f(QDir(folder).filePath(QStringLiteral("004-me@example.jp.eml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray mail = f.readAll();
    // CRLF on both sides means each must be a whole header line. From combines senderName with the
    // sender address.
    EXPECT_TRUE(mail.contains("\r\nTo: me@example.jp\r\n"));
    EXPECT_TRUE(mail.contains("\r\nFrom: Me <me@example.jp>\r\n"));
}
