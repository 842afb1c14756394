// The date of the message key: "Date", then "X-Apparently-To", then the topmost "Received"
// field's part after its last ";" (local time, Asia/Tokyo in these tests).
#include "IntakeTestEnv.h"
#include "intake/ReaderSession.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::intake;

namespace {

// One row of the table: a label that is printed when a check fails, the header block under test,
// and the text that display edit 1 must show.
struct DateCase {
    const char* what;
    // The test appends a Subject, a blank line and a body, and test::crlf turns every line end
    // into CR LF, so each row becomes a whole message.
    const char* headers; // "\n" separated
    // Empty when no field yields a readable date, and then edit 1 must stay empty too.
    const char* expected;
};

// Worked example: with no Date, the topmost Received gives "Tue, 10 Dec 2024 01:00:00 +0000", and
// nine hours ahead in the local zone this reads 2024/12/10 10:00:00.
const DateCase kDateCases[] = {
    {"Date wins over Received",
     "Received: from a by b; Tue, 10 Dec 2024 01:00:00 +0000\nDate: Mon, 9 Dec 2024 10:11:12 +0900",
     "2024/12/09 10:11:12"},
    {"no Date: the topmost Received, in local time",
     "Received: from mx by inbox; Tue, 10 Dec 2024 01:00:00 +0000\n"
     "Received: from out by mx; Mon, 9 Dec 2024 23:59:00 +0000",
     "2024/12/10 10:00:00"},
    {"folded Received with a \";\" in its from clause",
     "Received: from a (helo=x; auth) by b with ESMTP id 1;\n\tTue, 10 Dec 2024 09:30:05 +0900 (JST)",
     "2024/12/10 09:30:05"},
    {"unreadable Date: Received", "Date: someday\nReceived: from a by b; Tue, 10 Dec 2024 01:00:00 +0000",
     "2024/12/10 10:00:00"},
    {"X-Apparently-To before Received",
     "Received: from a by b; Tue, 10 Dec 2024 01:00:00 +0000\n"
     "X-Apparently-To: me@example.jp; Mon, 9 Dec 2024 10:11:12 +0000",
     "2024/12/09 10:11:12"},
    {"unreadable X-Apparently-To: Received",
     "X-Apparently-To: me@example.jp; someday\nReceived: from a by b; Tue, 10 Dec 2024 01:00:00 +0000",
     "2024/12/10 10:00:00"},
    {"Received without \";\"", "Received: from a by b", ""},
    {"Received with an unreadable date", "Received: from a by b; not a date", ""},
    {"no date field at all", "Subject: x", ""},
};

} // namespace

TEST(MessageDateRule, DateThenApparentlyToThenTopmostReceived)
{
    for (const DateCase& c : kDateCases) {
        // A fresh environment, display and session for each case, so nothing left by one message
        // can reach the next.
        test::IntakeEnv env;
        MessageDisplay display;
        ReaderSession session{env.ctx, display};
        session.reader.attachmentDelayMs = 0;
        session.reader.ReadEmlFile(env.file(QStringLiteral("m.eml"),
                                            test::crlf(QByteArray(c.headers) + "\nSubject: s\n\nbody\n")));
        // The date is checked in edit 1, and the row's label is streamed with the check so a
        // failure names its case.
        EXPECT_EQ(display.edit(1), QString::fromUtf8(c.expected)) << c.what;
    }
}
