// ParseAddressEntry by the comma-text rules: the table of entries as typed, with the edge
// cases (symbol as a separate token, apostrophes, case of the symbols, commas, quotes).
#include "sender/AddressEntry.h"
#include "sender/SenderState.h"

#include <gtest/gtest.h>

using namespace lark::sender;

namespace {

struct Case {
    const char* entry;
    const char* address;
    const char* name;
    const char* charset;
};

const Case kCases[] = {
    // quoted name, blank, address in angle brackets
    {R"("Taro Yamada" <taro@example.jp>)", "taro@example.jp", "Taro Yamada", ""},
    // two unquoted names: joined without the blank; >J touching the bracket
    {"Taro Yamada <taro@example.jp>>J", "taro@example.jp", "TaroYamada", "ISO-2022-JP"},
    {"taro@example.jp", "taro@example.jp", "", ""},
    {"taro@example.jp>u", "taro@example.jp", "", "UTF-8"},
    {"taro@example.jp>j", "taro@example.jp", "", "ISO-2022-JP"},
    // the symbol as a token of its own: the address is empty, the rest is the name
    {R"("Taro" <taro@example.jp> >U)", "", "Taro<taro@example.jp>", "UTF-8"},
    {"O'Brien <ob@example.com>", "ob@example.com", "OBrien", ""},
    // >U wins over >J; every >U goes, in either case
    {"<a@example.jp>>J>U", "a@example.jpJ", "", "UTF-8"},
    {"<a@example.jp>>u>U", "a@example.jp", "", "UTF-8"},
    // Japanese name, ideographic space is an ordinary character
    {"山田　太郎 <yamada@example.jp>>J", "yamada@example.jp", "山田　太郎", "ISO-2022-JP"},
    {"山田 太郎 <yamada@example.jp>", "yamada@example.jp", "山田太郎", ""},
    // commas separate tokens; a comma at the very end gives an empty last token
    {"Yamada,Taro,<t@example.jp>", "t@example.jp", "YamadaTaro", ""},
    {"<t@example.jp>,", "", "<t@example.jp>", ""},
    {"A,,<t@example.jp>", "t@example.jp", "A", ""},
    // doubled quotes inside a quoted token stand for one
    {R"("Say ""Hi""" <h@example.jp>)", "h@example.jp", "Say \"Hi\"", ""},
    // the special characters go from the address
    {"(x)[y];z:w\\v/u@example.jp", "xyzwvu@example.jp", "", ""},
    // leading blanks skipped, tabs separate
    {"  \tName\t<n@example.jp>", "n@example.jp", "Name", ""},
    // nothing to take apart: the entry unchanged
    {"", "", "", ""},
    {"   ", "   ", "", ""},
};

} // namespace

TEST(AddressEntry, TableOfEntries)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.entry);
        const ParsedAddress p = ParseAddressEntry(QString::fromUtf8(c.entry));
        EXPECT_EQ(p.address, QString::fromUtf8(c.address));
        EXPECT_EQ(p.name, QString::fromUtf8(c.name));
        EXPECT_EQ(p.charset, QString::fromUtf8(c.charset));
    }
}

TEST(AddressEntry, CommaTextTokens)
{
    EXPECT_EQ(splitCommaText(QStringLiteral("a b,c")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(splitCommaText(QStringLiteral("a,")), (QStringList{"a", ""}));
    EXPECT_EQ(splitCommaText(QStringLiteral("a, ")), (QStringList{"a"}));
    EXPECT_EQ(splitCommaText(QStringLiteral("\"a b\"c")), (QStringList{"a b", "c"}));
    EXPECT_EQ(splitCommaText(QStringLiteral("\"open")), (QStringList{"open"}));
}

TEST(AddressEntry, StateParseSetsTheCharacterSetOfTheLastEntry)
{
    SenderState st;
    st.parseEntry(QStringLiteral("<a@example.jp>>J"));
    EXPECT_EQ(st.SMTP_EncodeStr, QStringLiteral("ISO-2022-JP"));
    st.parseEntry(QStringLiteral("<a@example.jp>"));
    EXPECT_EQ(st.SMTP_EncodeStr, QString());
}
