// The intake's batch store without a window: progress steps through the interface, outcomes of
// the store action collected, a refused file counted instead of its own box, one report.
#include "IntakeTestEnv.h"
#include "intake/BatchStore.h"
#include "intake/IntakeHandlers.h"
#include "intake/IntakeTexts.h"

#include <QAction>
#include <QFile>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::intake;

namespace {

// Records each step as the progress text followed by the file name. cancelRequested turns true
// once the recorded steps reach cancelAfter: with 2, right after the second step.
struct RecordedProgress : BatchProgress {
    QStringList* steps;
    int cancelAfter; // steps after which a cancel is asked for (0: never)
    RecordedProgress(QStringList* s, int c) : steps(s), cancelAfter(c) {}
    void step(int number, int total, const QString& fileName) override
    {
        *steps << batchProgressText(number, total) + QLatin1Char(' ') + fileName;
    }
    bool cancelRequested() override { return cancelAfter > 0 && steps->size() >= cancelAfter; }
};

struct BatchEnv {
    test::IntakeEnv env;
    IntakeHandlers handlers{env.ctx};
    QStringList steps;
    QList<shell::StoreOutcome> outcomes; // what the stand-in store action reports, in turn

    BatchEnv(int cancelAfter)
    {
        // No waiting for attachments while the files are read.
        handlers.reader().attachmentDelayMs = 0;
        // The intake makes its progress object through this factory; each one appends to this
        // environment's steps.
        handlers.intake().makeBatchProgress = [this, cancelAfter] {
            return std::make_unique<RecordedProgress>(&steps, cancelAfter);
        };
        // Every trigger of the "DBUpdate" action hands the next scripted outcome to the context's
        // sink; with no sink set or no outcome left it reports nothing.
        QObject::connect(env.ctx.actions().get(QStringLiteral("DBUpdate")), &QAction::triggered, &handlers, [this] {
            if (env.ctx.storeOutcomeSink && !outcomes.isEmpty())
                env.ctx.storeOutcomeSink->storeOutcome(outcomes.takeFirst());
        });
        // The one confirmation the batch asks for is answered Yes.
        env.dialogs.confirmAnswers = {platform::Answer::Yes};
    }
    // The file is written with CR LF line ends and handed over as a shared QFile.
    DroppedItem item(const QString& name, const QByteArray& bytes)
    {
        return {name, std::make_shared<QFile>(env.file(name, test::crlf(bytes)))};
    }
    // Texts of message and error boxes only, in the order they were shown.
    QStringList boxes() const
    {
        QStringList out;
        for (const auto& s : env.dialogs.shown)
            if (s.kind == platform::ScriptedDialogs::Kind::Message || s.kind == platform::ScriptedDialogs::Kind::Error)
                out << s.text;
        return out;
    }
};

// A minimal mail with id, date and subject; the dropped files differ only in name.
const QByteArray kMail = "Message-ID: <m@x>\nDate: Mon, 9 Dec 2024 10:11:12 +0900\nSubject: s\n\nbody\n";

} // namespace

TEST(IntakeBatchStore, DropReportsStoredReplacedFailedAndTheFilesLeft)
{
    BatchEnv b(0);
    b.outcomes = {{shell::StoreOutcome::Kind::Stored, {}},
                  {shell::StoreOutcome::Kind::Failed, QStringLiteral("更新できませんでした(Message_IdxTbl)x")},
                  {shell::StoreOutcome::Kind::Replaced, {}}};
    // Three scripted outcomes meet five files: a.eml is stored, b.eml fails with the scripted
    // text, c.eml replaces a stored message, d.txt is refused as no mail file, and e.eml gets no
    // step and counts as left.
    b.handlers.intake().drop({b.item(QStringLiteral("a.eml"), kMail), b.item(QStringLiteral("b.eml"), kMail),
                              b.item(QStringLiteral("c.eml"), kMail), b.item(QStringLiteral("d.txt"), "text"),
                              b.item(QStringLiteral("e.eml"), kMail)});
    EXPECT_EQ(b.steps, (QStringList{QStringLiteral("登録中 1 / 5 a.eml"), QStringLiteral("登録中 2 / 5 b.eml"),
                                    QStringLiteral("登録中 3 / 5 c.eml"), QStringLiteral("登録中 4 / 5 d.txt")}));
    EXPECT_EQ(b.boxes(), QStringList{QStringLiteral(
                             "一括登録の結果\r\n登録: 1 件\r\n置換: 1 件（登録済みの同じメッセージを置き換えました）\r\n  c.eml"
                             "\r\n失敗: 2 件\r\n  b.eml: 更新できませんでした(Message_IdxTbl)x\r\n  d.txt: "
                             "メールファイルではありません\r\n未処理: 1 件")})
        << "one report, no box of its own for the refused file";
    // Status panel 2 repeats the counts, the failures including the refused file.
    EXPECT_EQ(b.env.ctx.status(2), QStringLiteral("一括登録: 登録 1 件、置換 1 件、失敗 2 件（未処理 1 件）"));
    // The sink is unset again once the batch ends.
    EXPECT_EQ(b.env.ctx.storeOutcomeSink, nullptr);
}

TEST(IntakeBatchStore, CancelAfterTheSecondMessageLeavesTheRestUnread)
{
    // Cancel is asked for right after the second step.
    BatchEnv b(2);
    b.outcomes = {{shell::StoreOutcome::Kind::Stored, {}}, {shell::StoreOutcome::Kind::Stored, {}}};
    // The open dialog answers with three files, so the batch starts from the "MessageOpen" action
    // instead of a drop.
    b.env.dialogs.openAnswers = {platform::FileDialogResult{
        {b.env.file(QStringLiteral("a.eml"), kMail), b.env.file(QStringLiteral("b.eml"), kMail),
         b.env.file(QStringLiteral("c.eml"), kMail)},
        2}};
    b.env.ctx.actions().execute(QStringLiteral("MessageOpen"));
    // Only a.eml and b.eml got a step, and both scripted outcomes were used.
    EXPECT_EQ(b.steps.size(), 2);
    EXPECT_TRUE(b.outcomes.isEmpty());
    EXPECT_TRUE(b.boxes().isEmpty());
    // Calling file() again only yields b.eml's path, rewriting the same bytes; the last message
    // read is b.eml.
    EXPECT_EQ(b.env.ctx.MessageFile, b.env.file(QStringLiteral("b.eml"), kMail)) << "c.eml is not read";
    // The cancel is reported in the status panel only, with one file left.
    EXPECT_EQ(b.env.ctx.status(2), QStringLiteral("一括登録: 登録 2 件、置換 0 件、失敗 0 件（中止しました: 未処理 1 件）"));
}
