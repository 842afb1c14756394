// The backup tool's rules without a window: masks, naming, the identification history, the
// selection list and the copy run (temporary name, then rename).
#include "backup/BackupCopy.h"
#include "backup/BackupNaming.h"
#include "backup/BackupState.h"
#include "backup/FileMask.h"
#include "backup/FileSelection.h"
#include "backup/IdHistory.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace lark;
using namespace lark::backup;

namespace {

// --- masks ---

struct MaskCase {
    // Mask text lines, a file name, and whether the lines must accept the name.
    QStringList lines;
    const char* file;
    bool matches;
};

TEST(BackupMask, LineKinds)
{
    // As the table shows, a "*.*" ending accepts any name, and a "*.ext" line accepts a file whose
    // last four characters (the whole name if shorter) occur in the line's last four characters,
    // ignoring case. For example, "a.doc" gives ".doc", which "docx" lacks. Lines of neither kind
    // are ignored.
    const QList<MaskCase> cases = {
        {{"*.*"}, "anything.bin", true},
        {{"  *.*  "}, "x", true},
        {{"data*.*"}, "other.txt", true},          // the last three characters decide
        {{"*.txt"}, "report.TXT", true},           // letter case ignored
        {{"*.docx"}, "a.docx", true},
        {{"*.docx"}, "a.doc", false},              // ".doc" is not inside "docx"
        {{"*.fdb"}, "MAILDB.FDB", true},
        {{"*.fdb"}, "mail.gdb", false},
        {{"*.c"}, "main.c", false},                // the line's last four "*.c" hold no "in.c"
        {{"*.txt"}, "xt", true},                   // a short name's whole name
        {{"report.txt"}, "report.txt", false},     // neither kind: ignored
        {{"txt"}, "a.txt", false},
        {{}, "a.txt", false},                      // no lines: nothing matches
        {{"", "*.pdf", "*.fdb"}, "b.fdb", true},
    };
    // The streamed text names the failing case, since the loop itself does not stop.
    for (const MaskCase& c : cases)
        EXPECT_EQ(maskMatches(c.lines, QString::fromUtf8(c.file)), c.matches)
            << c.lines.join('|').toStdString() << " / " << c.file;
}

// True only for text made of ";" and whitespace that holds at least one ";"; empty text is false.
TEST(BackupMask, SeparatorOnlyText)
{
    EXPECT_TRUE(isSeparatorOnlyMask(";"));
    EXPECT_TRUE(isSeparatorOnlyMask(" ; ;\n;"));
    EXPECT_FALSE(isSeparatorOnlyMask(""));
    EXPECT_FALSE(isSeparatorOnlyMask("*.fdb;"));
}

// --- naming ---

struct NamingCase {
    // separatorItem is the choice index that separatorOf maps: 0 "_", 1 "-", 2 blank, 3 none, as
    // the cases and itemOfSeparator show.
    bool header;
    const char* id;
    bool footer;
    int separatorItem;
    const char* file;
    const char* target;
};

// Target shape: [id][sep] stem [sep][yyyyMMdd] extension. The extension is split at the last ".",
// and id and name are trimmed first. For example, "archive.tar.gz" with footer and "-" gives
// "archive.tar-20240315.gz".
TEST(BackupNaming, WorkedExamplesAndEdges)
{
    const QDate d(2024, 3, 15);
    const QList<NamingCase> cases = {
        {true, "【完了】", true, 0, "MAILDB.FDB", "【完了】_MAILDB_20240315.FDB"},
        {true, "【完了】", true, 3, "MAILDB.FDB", "【完了】MAILDB20240315.FDB"},
        {false, "【完了】", true, 0, "MAILDB.FDB", "MAILDB_20240315.FDB"},
        {true, "【完了】", false, 1, "MAILDB.FDB", "【完了】-MAILDB.FDB"},
        {true, "  mark ", false, 2, " a.b.c ", "mark a.b.c"},      // trimmed id and name, blank separator
        {false, "", true, 1, "archive.tar.gz", "archive.tar-20240315.gz"}, // from the last "."
        {false, "", true, 0, "README", "README_20240315"},         // no extension
        {false, "", false, 0, "same.fdb", "same.fdb"},
    };
    for (const NamingCase& c : cases) {
        NamingOptions o;
        o.header = c.header;
        o.idText = QString::fromUtf8(c.id);
        o.footer = c.footer;
        o.date = d;
        o.separator = separatorOf(c.separatorItem);
        EXPECT_EQ(targetName(QString::fromUtf8(c.file), o), QString::fromUtf8(c.target)) << c.target;
    }
    // itemOfSeparator is the inverse of separatorOf: a blank gives item 2 and empty text gives
    // item 3.
    EXPECT_EQ(separatorCaption(0), "アンダーバー");
    EXPECT_EQ(separatorCaption(3), "無し");
    EXPECT_EQ(itemOfSeparator(" "), 2);
    EXPECT_EQ(itemOfSeparator(""), 3);
}

// alreadyMarked needs the header option on and a non-blank id. The name's prefix is compared
// case-sensitively.
TEST(BackupNaming, AlreadyMarkedOnlyWithHeaderAndText)
{
    NamingOptions o;
    o.idText = QStringLiteral("【完了】");
    EXPECT_FALSE(alreadyMarked(QStringLiteral("【完了】_MAILDB.FDB"), o)) << "header box unchecked";
    o.header = true;
    EXPECT_TRUE(alreadyMarked(QStringLiteral("【完了】_MAILDB.FDB"), o));
    EXPECT_FALSE(alreadyMarked(QStringLiteral("MAILDB.FDB"), o));
    o.idText = QStringLiteral("  ");
    EXPECT_FALSE(alreadyMarked(QStringLiteral("MAILDB.FDB"), o)) << "an empty mark marks nothing";
    o.idText = QStringLiteral("abc");
    EXPECT_FALSE(alreadyMarked(QStringLiteral("ABCfile"), o)) << "letter case counts";
}

// --- identification history ---

TEST(BackupHistory, EnterTakesOutUnderscoresAndBlanks)
{
    // enterOrDoubleClick strips ASCII and full-width underscores and blanks from the text, then
    // puts the result at the top of the items.
    IdHistory h;
    h.text = QStringLiteral("abc_ def");
    h.enterOrDoubleClick();
    EXPECT_EQ(h.text, "abcdef");
    EXPECT_EQ(h.items.first(), "abcdef");
    h.text = QStringLiteral(" x＿y ");
    h.enterOrDoubleClick();
    EXPECT_EQ(h.text, "xy");
    // An earlier equal entry moves to the top instead of doubling.
    h.text = QStringLiteral("abcdef");
    h.enterOrDoubleClick();
    EXPECT_EQ(h.items.mid(0, 2), (QStringList{"abcdef", "xy"}));
    EXPECT_EQ(h.items.count("abcdef"), 1);
}

// The list keeps only 20 entries, dropping the oldest: after id1..id21, id1 is gone. pick(3)
// counts from the top (id21, id20, id19, id18), so it selects id18.
TEST(BackupHistory, KeepsNewestTwentyAndEmptyEnterDeletesPicked)
{
    IdHistory h;
    h.items.clear();
    for (int i = 1; i <= 21; ++i) {
        h.text = QStringLiteral("id%1").arg(i);
        h.enterOrDoubleClick();
    }
    ASSERT_EQ(h.items.size(), 20);
    EXPECT_EQ(h.items.first(), "id21");
    EXPECT_EQ(h.items.last(), "id2");
    h.pick(3);
    EXPECT_EQ(h.text, "id18");
    // Enter with empty text deletes the entry at RNK_StrNum, the index pick set. An index beyond
    // the list changes nothing.
    h.text.clear();
    h.enterOrDoubleClick();
    EXPECT_FALSE(h.items.contains("id18"));
    EXPECT_EQ(h.items.size(), 19);
    h.RNK_StrNum = 50;
    h.enterOrDoubleClick(); // no such entry: nothing happens
    EXPECT_EQ(h.items.size(), 19);
    // Leaving adds without touching underscores.
    h.text = QStringLiteral("a_b");
    // leave() adds the text unchanged, underscores included, unlike enterOrDoubleClick.
    h.leave();
    EXPECT_EQ(h.items.first(), "a_b");
    EXPECT_TRUE(IdHistory::mentionsSafety(QStringLiteral("安全対策")));
}

// A missing side file leaves the designed items and empty text. save writes UTF-8 with a
// byte-order mark, and loading sets the text to the first item.
TEST(BackupHistory, SideFileRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kHistoryFileName);
    IdHistory h;
    h.load(path);
    EXPECT_TRUE(h.text.isEmpty());
    EXPECT_EQ(h.items, IdHistory::designedItems()) << "designed items stay without the file";
    h.items = {QStringLiteral("【重要】"), QStringLiteral("週次")};
    ASSERT_TRUE(h.save(path));
    EXPECT_TRUE(test::readAll(path).startsWith("\xEF\xBB\xBF"));
    IdHistory back;
    back.load(path);
    EXPECT_EQ(back.items, h.items);
    EXPECT_EQ(back.text, "【重要】");
}

// --- selection ---

class BackupFolder : public ::testing::Test {
protected:
    // Three plain files, a dot-named hidden file and two folders. entries() lists all of them,
    // hidden ones included, sorted by name, the way the selection sees the folder.
    void SetUp() override
    {
        ASSERT_TRUE(src.isValid() && dst.isValid());
        for (const char* n : {"a.fdb", "b.txt", "c.gdb"})
            test::writeAll(src.filePath(n), QByteArray("content of ") + n);
        test::writeAll(src.filePath(".hidden"), "h");
        QDir(src.path()).mkdir("sub1");
        QDir(src.path()).mkdir("sub2");
    }
    QList<ListEntry> entries() const
    {
        QList<ListEntry> out;
        for (const QFileInfo& fi : QDir(src.path()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            out << ListEntry{fi.absoluteFilePath(), fi.isDir()};
        return out;
    }
    QTemporaryDir src;
    QTemporaryDir dst;
};

TEST_F(BackupFolder, SelectAllTakesPlainFilesOnly)
{
    // mkfifo adds a named pipe, a non-regular entry. selectAll replaces the old names and counts
    // only the three plain files, leaving out folders, the hidden file and the pipe.
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(src.filePath("pipe")).constData(), 0600));
    FileSelection s;
    s.names = {QStringLiteral("old")};
    EXPECT_EQ(s.selectAll(entries()), 3);
    EXPECT_EQ(s.names, (QStringList{"a.fdb", "b.txt", "c.gdb"}));
}

TEST_F(BackupFolder, SelectOneRules)
{
    ASSERT_EQ(0, ::mkfifo(QFile::encodeName(src.filePath("pipe")).constData(), 0600));
    FileSelection s;
    // Trailing blanks are trimmed, so the padded path counts as already selected. The pipe is
    // reported as System and a nonexistent path as Missing; only the first pick is kept.
    EXPECT_EQ(s.selectOne(src.filePath("a.fdb")), PickResult::Added);
    EXPECT_EQ(s.selectOne(src.filePath("a.fdb") + "  "), PickResult::AlreadySelected);
    EXPECT_EQ(s.selectOne(src.filePath(".hidden")), PickResult::Hidden);
    EXPECT_EQ(s.selectOne(src.filePath("pipe")), PickResult::System);
    EXPECT_EQ(s.selectOne(src.filePath("gone")), PickResult::Missing);
    EXPECT_EQ(s.names, QStringList{"a.fdb"});
    EXPECT_EQ(pickText(PickResult::AlreadySelected), "すでに選択されています");
    EXPECT_EQ(pickText(PickResult::System), "システムファイル");
    EXPECT_EQ(pickText(PickResult::Hidden), "非表示ファイル");

    // A name differing in letter case is another name.
    test::writeAll(src.filePath("A.fdb"), "x");
    EXPECT_EQ(s.selectOne(src.filePath("A.fdb")), PickResult::Added);

    // The limit of 1000.
    while (s.names.size() < kSelectionLimit)
        s.names << QStringLiteral("n%1").arg(s.names.size());
    EXPECT_EQ(s.selectOne(src.filePath("b.txt")), PickResult::LimitReached);
    EXPECT_EQ(s.names.size(), kSelectionLimit);

    // Duplicate and out-of-range rows are ignored: only rows 5 and 0 go, leaving the limit minus
    // 2.
    s.removeRows({5, 0, 5, 2000});
    EXPECT_EQ(s.names.size(), kSelectionLimit - 2);
}

// --- the run ---

TEST_F(BackupFolder, RunCopiesSkipsMissingAndKeepsDeclined)
{
    // b.txt is removed from the source, and the target for c.gdb already exists with older
    // content.
    FileSelection s;
    s.names = {"a.fdb", "b.txt", "c.gdb"};
    QFile::remove(src.filePath("b.txt"));
    test::writeAll(dst.filePath("【完了】_c.gdb"), "older copy");
    QStringList results;
    RunOptions o;
    o.sourceFolder = src.path();
    o.backupFolder = dst.path();
    o.naming.header = true;
    o.naming.idText = QStringLiteral("【完了】");
    QStringList asked;
    o.askOverwrite = [&](const QString& t) {
        asked << t;
        return false;
    };
    QStringList progress;
    o.progress = [&](int k, int m, const RunOutcome&) { progress << progressText(k, m); };
    // Copied names leave the selection and their target names go to results. The missing b.txt and
    // the declined c.gdb stay selected, and the older copy of c.gdb is untouched.
    Result<QList<RunOutcome>> r = runBackup(s, results, o);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(s.names, (QStringList{"b.txt", "c.gdb"}));
    EXPECT_EQ(results, QStringList{"【完了】_a.fdb"});
    EXPECT_EQ(test::readAll(dst.filePath("【完了】_a.fdb")), "content of a.fdb");
    EXPECT_EQ(test::readAll(dst.filePath("【完了】_c.gdb")), "older copy");
    // askOverwrite receives the full target path, and only for the existing target.
    EXPECT_EQ(asked, QStringList{dst.filePath("【完了】_c.gdb")});
    // The missing source gets no count; the count runs over the three names.
    EXPECT_EQ(progress, (QStringList{"【1/3件】\u3000処理しました", "【2/3件】\u3000処理しました"}));
    EXPECT_EQ(QDir(dst.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";

    // Yes to the question: the copy replaces the older one.
    o.askOverwrite = [](const QString&) { return true; };
    test::writeAll(src.filePath("b.txt"), "back again");
    r = runBackup(s, results, o);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(s.names.isEmpty());
    EXPECT_EQ(test::readAll(dst.filePath("【完了】_c.gdb")), "content of c.gdb");
    EXPECT_EQ(results, (QStringList{"【完了】_a.fdb", "【完了】_b.txt", "【完了】_c.gdb"}));
}

// A selected name that already carries the mark is reported as Marked, stays selected and is not
// copied under a doubled mark.
TEST_F(BackupFolder, MarkedNamesStayAndEmptyMarkCopies)
{
    test::writeAll(src.filePath("【完了】_MAILDB.FDB"), "db");
    FileSelection s;
    s.names = {"【完了】_MAILDB.FDB", "a.fdb"};
    QStringList results;
    RunOptions o;
    o.sourceFolder = src.path();
    o.backupFolder = dst.path();
    o.naming.header = true;
    o.naming.idText = QStringLiteral("【完了】");
    Result<QList<RunOutcome>> r = runBackup(s, results, o);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->at(0).kind, RunOutcome::Marked);
    EXPECT_EQ(s.names, QStringList{"【完了】_MAILDB.FDB"});
    EXPECT_FALSE(QFile::exists(dst.filePath("【完了】_【完了】_MAILDB.FDB")));

    // With an empty identification text every name is copied (header: just the separator).
    o.naming.idText.clear();
    r = runBackup(s, results, o);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(s.names.isEmpty());
    EXPECT_TRUE(QFile::exists(dst.filePath("_【完了】_MAILDB.FDB")));
}

// An empty, blank or nonexistent backup folder fails the run before any copy and leaves the
// selection as it was. A blank name gets kNoBackupFolder and a missing folder
// kMissingBackupFolder.
TEST_F(BackupFolder, BackupFolderMustExistBeforeAnything)
{
    for (const QString& folder : {QString(), QStringLiteral("  "), dst.filePath("missing")}) {
        FileSelection s;
        s.names = {"a.fdb"};
        QStringList results;
        RunOptions o;
        o.sourceFolder = src.path();
        o.backupFolder = folder;
        Result<QList<RunOutcome>> r = runBackup(s, results, o);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.errorText().startsWith(folder.trimmed().isEmpty() ? kNoBackupFolder : kMissingBackupFolder));
        EXPECT_EQ(s.names, QStringList{"a.fdb"});
    }
}

// A copy that fails while reading gives one Failed outcome with a reason. The name stays selected,
// results stay empty, and no partial or temporary file remains.
TEST_F(BackupFolder, FailedCopyLeavesNothingUnderTheName)
{
    // /proc/self/mem is a regular file whose reading fails at once.
    FileSelection s;
    s.names = {"mem"};
    QStringList results;
    RunOptions o;
    o.sourceFolder = QStringLiteral("/proc/self");
    o.backupFolder = dst.path();
    Result<QList<RunOutcome>> r = runBackup(s, results, o);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->at(0).kind, RunOutcome::Failed);
    EXPECT_FALSE(r->at(0).reason.isEmpty());
    EXPECT_EQ(s.names, QStringList{"mem"});
    EXPECT_TRUE(results.isEmpty());
    EXPECT_TRUE(QDir(dst.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A mark with a folder separator would leave the backup folder: refused.
    s.names = {"a.fdb"};
    o.sourceFolder = src.path();
    o.naming.header = true;
    // This mark would make the target name contain "../": the outcome is Failed with
    // kBadTargetName, and nothing is written outside the backup folder.
    o.naming.idText = QStringLiteral("../x");
    r = runBackup(s, results, o);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->at(0).kind, RunOutcome::Failed);
    EXPECT_EQ(r->at(0).reason, kBadTargetName);
    EXPECT_FALSE(QFile::exists(QDir(dst.path()).filePath("../x_a.fdb")));
}

TEST_F(BackupFolder, InUseArchiveIsRefused)
{
    FileSelection s;
    s.names = {"a.fdb", "b.txt"};
    QStringList results;
    RunOptions o;
    o.sourceFolder = src.path();
    o.backupFolder = dst.path();
    // inUse decides per source path. a.fdb is refused as InUse and stays selected, while b.txt is
    // copied; without a header it keeps its own name.
    o.inUse = [](const QString& p) { return p.endsWith("a.fdb"); };
    Result<QList<RunOutcome>> r = runBackup(s, results, o);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->at(0).kind, RunOutcome::InUse);
    EXPECT_EQ(s.names, QStringList{"a.fdb"});
    EXPECT_EQ(results, QStringList{"b.txt"});
}

// The copy carries over the source's modification time. With the last argument false an existing
// target is refused and left unchanged; with true it is replaced.
TEST_F(BackupFolder, CopyKeepsTimeAndNeverReplacesWithoutLeave)
{
    const QString source = src.filePath("a.fdb");
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime old = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5));
    ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    f.close();
    ASSERT_TRUE(copyFileSafely(source, dst.filePath("x"), false).ok());
    EXPECT_EQ(QFileInfo(dst.filePath("x")).lastModified(), old);
    test::writeAll(dst.filePath("y"), "keep");
    EXPECT_FALSE(copyFileSafely(source, dst.filePath("y"), false).ok());
    EXPECT_EQ(test::readAll(dst.filePath("y")), "keep");
    EXPECT_TRUE(copyFileSafely(source, dst.filePath("y"), true).ok());
    EXPECT_EQ(test::readAll(dst.filePath("y")), "content of a.fdb");
}

// --- state and settings ---

TEST(BackupState, SettingsAndSideFiles)
{
    // With rGroup4 set to 2 the separator is a blank. With chkBx8 off and chkBx9 on, the separator
    // group and date picker are enabled and the id box is not. The footer date starts as today.
    QTemporaryDir dir;
    shell::Settings s;
    s.homePath = QStringLiteral("/home/x");
    s.buPath = QStringLiteral("/backup");
    s.viewStyleNum = 3;
    s.mskFlg = true;
    s.chkBx8 = false;
    s.chkBx9 = true;
    s.rGroup4 = 2;
    // A UTF-16 little-endian mask file with its byte-order mark, holding one CRLF-ended line.
    test::writeAll(dir.filePath(kMaskFileName), QByteArray("\xFF\xFE") + QByteArray("*\0.\0f\0d\0b\0\r\0\n\0", 14));
    BackupState st;
    st.readSettings(s, dir.path());
    EXPECT_EQ(st.maskLines, QStringList{"*.fdb"}) << "a UTF-16 file read by its byte-order mark";
    EXPECT_EQ(st.Dlmt_Str, " ");
    EXPECT_TRUE(st.separatorEnabled()) << "footer alone enables the separator group";
    EXPECT_FALSE(st.idBoxEnabled());
    EXPECT_TRUE(st.datePickerEnabled());
    EXPECT_EQ(st.footerDate, QDate::currentDate());
    EXPECT_TRUE(st.history.text.isEmpty());

    // saveSideFiles rewrites the mask file as UTF-8 with a byte-order mark. writeSettings keeps
    // the fields not changed here, and reading back restores the mask lines and takes the history
    // text from the first item.
    st.maskLines = {"*.gdb", "*.fdb"};
    st.history.items = {"【保護】"};
    st.vStyleNum = 1;
    st.saveSideFiles(dir.path());
    shell::Settings out;
    st.writeSettings(out);
    EXPECT_EQ(out.viewStyleNum, 1);
    EXPECT_EQ(out.rGroup4, 2);
    EXPECT_TRUE(out.chkBx9);
    EXPECT_EQ(out.buPath, "/backup");
    BackupState back;
    back.readSettings(out, dir.path());
    EXPECT_EQ(back.maskLines, (QStringList{"*.gdb", "*.fdb"}));
    EXPECT_EQ(back.history.text, "【保護】");
    EXPECT_TRUE(test::readAll(dir.filePath(kMaskFileName)).startsWith("\xEF\xBB\xBF"));
}

} // namespace
