#pragma once
// An address entry of the recipient list: an optional display name, an address and an optional
// character-set symbol (">J" ISO-2022-JP, ">U" UTF-8) touching the address.
#include <QString>
#include <QStringList>

namespace lark::sender {

struct ParsedAddress {
    QString address;
    QString name;
    QString charset; // "UTF-8", "ISO-2022-JP" or empty
};

// Splits a text as a comma-text list: tokens end at commas and at runs of characters up to
// U+0020; leading blanks are skipped; a token opening with a double quote runs to the closing
// quote (a doubled quote stands for one) and loses its quotes; ",," gives an empty token and a
// trailing comma an empty last token. U+3000 is an ordinary character.
QStringList splitCommaText(const QString& text);

// The address, name and character set of one entry (see the rules in the source).
ParsedAddress ParseAddressEntry(const QString& entry);

} // namespace lark::sender
