// MergeBody (window, honorific precedence, placeholders without regard to case) and
// NormalizeJisText (all twelve mappings, U+20B9F as a whole code point).
#include "sender/MailMerge.h"

#include <gtest/gtest.h>

using namespace lark::sender;

namespace {

// The template's first line puts the recipient's name before a space and 様, and its second line
// names the sender; the cases below check what happens to that 様.
const QString kExample = QStringLiteral("[$ToName] 様\nいつもお世話になっております。[$FrmName]です。");
// The second line after merging with the sender name "SNDR", which every case here passes to
// MergeBody.
const QString kSecondLine = QStringLiteral("いつもお世話になっております。SNDRです。");

// Each case is a label for SCOPED_TRACE, a template, the recipient's name and address, and the
// body MergeBody should return.
struct MergeCase {
    const char* label;
    QString templ;
    QString name;
    QString address;
    QString expected;
};

} // namespace

// When the name already ends in an honorific (様, 先生, 殿, くん), the first honorific found in the
// window after the placeholder is dropped and the blank before it stays. An empty name falls back
// to the address and keeps the template's 様. Text before the placeholder, such as お客様各位, is left
// alone, and a 様 that first appears past the 20-character window is kept.
TEST(MailMerge, WorkedExampleAndEdgeCases)
{
    const QString addr = QStringLiteral("to@example.jp");
    const MergeCase cases[] = {
        {"name without honorific", kExample, "NAMEA", addr, "NAMEA 様\n" + kSecondLine},
        {"name with 様", kExample, "NAMEA様", addr, "NAMEA様 \n" + kSecondLine},
        {"name with 先生: 様 goes first", kExample, "NAMEA先生", addr, "NAMEA先生 \n" + kSecondLine},
        {"empty name: the address", kExample, "", addr, "to@example.jp 様\n" + kSecondLine},
        {"no placeholder: the first 20 characters are the window",
         QStringLiteral("山田様へ。ご連絡です。山田様によろしく。"), "NAMEA様", addr,
         QStringLiteral("山田へ。ご連絡です。山田様によろしく。")},
        {"お客様各位 before the placeholder stays", QStringLiteral("お客様各位\n[$ToName] 様"), "NAMEA様", addr,
         QStringLiteral("お客様各位\nNAMEA様 ")},
        {"lower-case placeholders replaced, window at the start",
         QStringLiteral("[$toname] 様 [$frmname] [$FRMADDRESS]"), "NAMEA様", addr,
         QStringLiteral("NAMEA様  SNDR from@example.jp")},
        {"two placeholders: only the first window is examined",
         QStringLiteral("[$ToName] 様、[$ToName] 様"), "B様", addr, QStringLiteral("B様 、B様 様")},
        {"くん in the name, only さん in the window", QStringLiteral("[$ToName] さん、こんにちは"), "太郎くん",
         addr, QStringLiteral("太郎くん 、こんにちは")},
        {"window ends with the template", QStringLiteral("[$ToName]様"), "C殿", addr, QStringLiteral("C殿")},
        {"honorific in the window only beyond 20 characters is kept",
         QStringLiteral("[$ToName] ０１２３４５６７８９０様"), "D様", addr,
         QStringLiteral("D様 ０１２３４５６７８９０様")},
    };
    // Each case prints its label on failure, so one bad case does not hide the rest.
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The arguments are the template, the recipient's name and address, and then the sender's
        // name and address for [$FrmName] and [$FrmAddress].
        EXPECT_EQ(MergeBody(c.templ, c.name, c.address, QStringLiteral("SNDR"), QStringLiteral("from@example.jp")),
                  c.expected);
    }
}

TEST(MailMerge, NormalisationTable)
{
    // These are the twelve code points NormalizeJisText rewrites; each one is paired by index with
    // the entry in `to`.
    const char32_t from[] = {0x2014, 0x203E, 0x2225, 0xFF0D, 0xFF5E, 0xFFE0,
                             0xFFE1, 0xFFE2, 0x525D, 0x5861, 0x9830, 0x20B9F};
    const char32_t to[] = {0x2015, 0xFFE3, 0x2016, 0x2212, 0x301C, 0x00A2,
                           0x00A3, 0x00AC, 0x5265, 0x586B, 0x982C, 0x53F1};
    // Each character sits between "a" and "b". The neighbours must come out unchanged, and the
    // pair for U+20B9F must become the single unit U+53F1, not just one rewritten half.
    for (size_t i = 0; i < std::size(from); ++i) {
        SCOPED_TRACE(i);
        const QString in = QStringLiteral("a") + QString::fromUcs4(&from[i], 1) + QStringLiteral("b");
        const QString out = QStringLiteral("a") + QString::fromUcs4(&to[i], 1) + QStringLiteral("b");
        EXPECT_EQ(NormalizeJisText(in), out);
    }
    // Other characters, other surrogate pairs and lone surrogates pass unchanged.
    const char32_t other[] = {0x20B9E, 0x1F600};
    // U+20B9E is one code point next to the mapped U+20B9F. 0xD842 is the high surrogate of
    // U+20B9F ((0x20B9F − 0x10000) >> 10 = 0x42), standing alone without its low half, so a
    // half-match must not be rewritten.
    const QString pass = QStringLiteral("普通の文字ABC") + QString::fromUcs4(other, 2) + QChar(0xD842);
    EXPECT_EQ(NormalizeJisText(pass), pass);
    EXPECT_EQ(NormalizeJisText(QStringLiteral("件名～𠮟責")), QStringLiteral("件名〜叱責"));
}

// mergeForRecipient takes the template, the recipient entry, the sender entry, the sender name and
// the subject. It parses the entry, merges the body and normalises both the body and the subject.
TEST(MailMerge, RecipientMessage)
{
    // The trailing ～ checks that normalisation also reaches the merged body, not only the subject.
    const MergedMessage m = mergeForRecipient(kExample + QStringLiteral("～"), QStringLiteral("NAMEA様 <a@example.jp>>J"),
                                              QStringLiteral("\"Me\" <me@example.jp>"), QStringLiteral("SNDR"),
                                              QStringLiteral("ご案内～"));
    EXPECT_FALSE(m.skipped);
    EXPECT_EQ(m.to.address, QStringLiteral("a@example.jp"));
    EXPECT_EQ(m.to.charset, QStringLiteral("ISO-2022-JP"));
    EXPECT_EQ(m.subject, QStringLiteral("ご案内〜"));
    EXPECT_EQ(m.body, "NAMEA様 \n" + kSecondLine + QStringLiteral("〜"));
    // ">U" as a separate token leaves the address empty, so the recipient is marked skipped rather
    // than merged.
    const MergedMessage skipped = mergeForRecipient(kExample, QStringLiteral("<a@example.jp> >U"), {}, {}, {});
    EXPECT_TRUE(skipped.skipped);
}
