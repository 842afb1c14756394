#pragma once
// The date of a message for its key (the text of Edit2): the "Date" field; without a usable
// one, the last ";" piece of "X-Apparently-To"; without that, the date of the topmost
// "Received" field (its part after the last ";"), which is when the message arrived.
#include "MimeMessage.h"

#include <QDateTime>
#include <QString>

namespace lark::intake {

// An RFC 5322 date-time ("Mon, 9 Dec 2024 10:11:12 +0900", obsolete forms included) in local
// time; invalid when it cannot be read.
QDateTime rfc5322LocalTime(const QString& text);

// The date of a "Received" value: the part after its last ";" (RFC 5321); invalid without one.
QDateTime receivedDate(const QString& receivedValue);

// The date the header tab shows for msg, local time; invalid when no rule gives one.
QDateTime messageDate(const MimeMessage& msg);

} // namespace lark::intake
