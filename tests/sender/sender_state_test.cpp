// The sender's side files and keys: "$MailAddressList.txt" (UTF-8 with BOM, CR LF), the
// ADCondition ADRS<n> flags by position (keys beyond the list stay in the file), the
// Connection fields, "$MailBody.rtf"; the list file reader refuses bytes that are not UTF-8.
#include "sender/RecipientList.h"
#include "sender/SenderState.h"
#include "shell/AppContext.h"
#include "shell/Startup.h"
#include "platform/IniStore.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::sender;

namespace {

// Reads Larkspur.ini from the folder into the context first, then lets the sender state take its
// fields, check flags and side files from that context; every context in this file is started this
// way.
void startContext(shell::AppContext& ctx, const QString& folder)
{
    shell::loadSettings(ctx, {}, folder);
    SenderState::of(ctx).load(ctx);
}

} // namespace

TEST(SenderState, SideFilesAndFlagsRoundTrip)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    test::writeAll(QDir(folder).filePath(QStringLiteral("Larkspur.ini")),
                   "[Connection]\r\nMyMailAddress=\"Me\" <me@example.jp>\r\nFromName=送信者\r\n"
                   "MyMailSubject=件名\r\n[ADCondition]\r\nADRS0=1\r\nADRS2=1\r\nADRS3=1\r\nADRS4=1\r\n");
    // The list file starts with a UTF-8 BOM and ends its lines with CR LF; the ">J" after the
    // second address stays part of that entry's text.
    test::writeAll(QDir(folder).filePath(kAddressListFile),
                   "\xEF\xBB\xBF" "a <a@example.jp>\r\nb <b@example.jp>>J\r\n山田様 <c@example.jp>\r\n");
    {
        shell::AppContext ctx;
        startContext(ctx, folder);
        SenderState& st = SenderState::of(ctx);
        EXPECT_EQ(st.My_MailAddressStr, QStringLiteral("\"Me\" <me@example.jp>"));
        EXPECT_EQ(st.Msg_FromNameStr, QStringLiteral("送信者"));
        EXPECT_EQ(st.My_MailSubjectStr, QStringLiteral("件名"));
        ASSERT_EQ(st.recipients.count(), 3);
        EXPECT_EQ(st.recipients.entry(2), QStringLiteral("山田様 <c@example.jp>"));
        // Flags go by position: ADRS0 and ADRS2 are set, ADRS1 is absent and reads as false, and
        // ADRS3 and ADRS4 lie beyond the three entries and give no flag.
        EXPECT_EQ(st.recipients.flags(), (QList<bool>{true, false, true}));
        // One entry is unchecked, so the button offers checking all.
        EXPECT_EQ(st.checkAllCaption(), kCheckAll);
        EXPECT_TRUE(st.body.isEmpty());

        // The name keeps its last text when the box is emptied; the others follow.
        st.setFromName(QStringLiteral("  "));
        EXPECT_EQ(st.Msg_FromNameStr, QStringLiteral("送信者"));
        st.setSubject(QString());
        EXPECT_EQ(st.My_MailSubjectStr, QString());

        // After removing row 0 the old second entry "b" becomes row 0 and is checked here, so both
        // remaining entries are saved as checked.
        st.recipients.removeAt(0);
        st.recipients.setChecked(0, true);
        st.body.setPlainText(QStringLiteral("[$ToName] 様\n本文"));
        // The state is copied into the settings before saving, so the flags and connection fields
        // reach Larkspur.ini; the side files are written in a separate step.
        st.copyIntoSettings(ctx);
        ASSERT_TRUE(shell::saveSettings(ctx).ok());
        st.writeSideFiles(ctx);
    }
    // The rewritten list keeps the BOM and CR LF, and the removed entry is gone.
    EXPECT_EQ(test::readAll(QDir(folder).filePath(kAddressListFile)),
              QByteArray("\xEF\xBB\xBF" "b <b@example.jp>>J\r\n山田様 <c@example.jp>\r\n"));
    platform::IniStore ini(QDir(folder).filePath(QStringLiteral("Larkspur.ini")));
    ASSERT_TRUE(ini.load().ok());
    EXPECT_TRUE(ini.readBool(QStringLiteral("ADCondition"), QStringLiteral("ADRS0"), false));
    // Two entries, both checked, give ADRS0 and ADRS1.
    EXPECT_TRUE(ini.readBool(QStringLiteral("ADCondition"), QStringLiteral("ADRS1"), false));
    // Keys of positions the list no longer has stay as they were.
    EXPECT_EQ(ini.readString(QStringLiteral("ADCondition"), QStringLiteral("ADRS3")), QStringLiteral("1"));
    // The emptied subject is saved as an empty value, unlike the name.
    EXPECT_EQ(ini.readString(QStringLiteral("Connection"), QStringLiteral("MyMailSubject")), QString());

    shell::AppContext again;
    startContext(again, folder);
    SenderState& st = SenderState::of(again);
    // ADRS3 is still "1" in the file, but only two entries exist, so only two flags come back.
    EXPECT_EQ(st.recipients.flags(), (QList<bool>{true, true}));
    // With every entry checked, the button offers unchecking all.
    EXPECT_EQ(st.checkAllCaption(), kUncheckAll);
    // The body saved to the RTF side file comes back with the same plain text.
    EXPECT_EQ(st.templateText(), QStringLiteral("[$ToName] 様\n本文"));
}

TEST(SenderState, ListFileMustBeUtf8)
{
    QTemporaryDir dir;
    const QString sjis = dir.filePath(QStringLiteral("sjis.txt"));
    test::writeAll(sjis, "\x8e\x52\x93\x63 <y@example.jp>\r\n"); // 山田 in Shift_JIS
    // Bytes that are not valid UTF-8 give an error result, not a list.
    EXPECT_FALSE(readRecipientFile(sjis).ok());
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    test::writeAll(plain, "x@example.jp\ny@example.jp");
    // LF line ends without a BOM are accepted too, and a last line without a newline is kept.
    EXPECT_EQ(*readRecipientFile(plain), (QStringList{"x@example.jp", "y@example.jp"}));
    // A missing file is also an error and not an empty list.
    EXPECT_FALSE(readRecipientFile(dir.filePath(QStringLiteral("missing.txt"))).ok());
}
