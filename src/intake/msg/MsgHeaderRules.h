#pragma once
// The rules that turn an Outlook item's sender and receiver values into the texts of the header
// tab (Edit4, Edit6, Edit7).
#include <QString>
#include <QStringList>

namespace lark::intake::msg {

// Edit4 and the first step of Edit6: the text strictly between the first "<" and the first ">"
// (or "＜" and "＞" when there is no "<") when "<" comes first; otherwise the value without
// enclosing double quotes.
QString bracketedName(const QString& value);

// Edit7: the received-by address; an Exchange directory name ("/O=FIRST", "/OU=EXCHANGE", any
// case) is replaced by the bracketed address of the first MailAccount value that contains the
// receiver name (blanks removed) and "Outlook", else by "". accounts: MailAccount1 .. 10.
QString receiverAddressForItem(const QString& address, const QString& receiverName, const QStringList& accounts);

} // namespace lark::intake::msg
