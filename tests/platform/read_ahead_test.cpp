/*
 * Checks that readRegularFile returns a regular file whole, an empty one as an empty array, and
 * nothing for a FIFO, a missing path or a folder. hintWillRead must also return on a FIFO.
 */
#include "platform/ReadAhead.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace lark::platform;

TEST(ReadAhead, ReadsRegularFilesWholeAndNothingElse)
{
    QTemporaryDir dir;
    QByteArray big(300000, 'x');
    // Distinct first and last bytes catch a read that drops either end.
    big[0] = 'a';
    big[big.size() - 1] = 'z';
    lark::test::writeAll(dir.filePath("big.eml"), big);
    lark::test::writeAll(dir.filePath("empty.eml"), "");
    ASSERT_EQ(::mkfifo(dir.filePath("pipe.eml").toLocal8Bit().constData(), 0600), 0);

    EXPECT_EQ(readRegularFile(dir.filePath("big.eml")), std::optional<QByteArray>(big));
    EXPECT_EQ(readRegularFile(dir.filePath("empty.eml")), std::optional<QByteArray>(QByteArray()));
    // A pipe without a writer is refused at once rather than waited on.
    for (const char* other : {"pipe.eml", "missing.eml", "."})
        EXPECT_FALSE(readRegularFile(dir.filePath(other)).has_value()) << other;
    hintWillRead(dir.filePath("pipe.eml")); // returns as well
}
