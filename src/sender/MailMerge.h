#pragma once
// The merge of the message template for one recipient and the character normalisation the
// senders apply to the merged body, the subject and attachment names.
#include <QString>
#include <QStringList>

namespace lark::sender {

// The honorifics in their order of precedence.
const QStringList& honorifics();

// Replaces "[$ToName]" by the recipient's name (the address when the name is empty),
// "[$FrmName]" by the sender name and "[$FrmAddress]" by the sender address, all occurrences
// without regard to case. Before that, when the name and the 20 characters from the first exact
// "[$ToName]" (else the template's first 20) both hold an honorific, the first honorific of the
// precedence list found in that window loses its first occurrence there.
QString MergeBody(const QString& templateText, const QString& toName, const QString& toAddress,
                  const QString& fromName, const QString& fromAddress);

// Replaces the characters the Japanese mail character set cannot carry by their usual
// stand-ins (twelve mappings; the last four work on whole code points).
QString NormalizeJisText(const QString& text);

} // namespace lark::sender

#include "AddressEntry.h"

namespace lark::sender {

// One recipient's message as the senders send it: the parsed entry, the normalised subject and
// the normalised merged body. skipped: the entry's address is empty (nothing is sent).
struct MergedMessage {
    QString entry;
    ParsedAddress to;
    QString subject;
    QString body;
    bool skipped = false;
};

// Merges the template for one recipient entry. fromEntry is the sender's own address entry
// (My MailAddress), parsed for its address.
MergedMessage mergeForRecipient(const QString& templateText, const QString& recipientEntry,
                                const QString& fromEntry, const QString& fromName, const QString& subject);

} // namespace lark::sender
