/*
 * Checks how an argument list turns into the read timeout, the debug flag and the port path. Each
 * case hands ParseCommandLine a whole list, the program's own path first, and looks at one field
 * of the result.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

// 1000 is the default and 30000 the ceiling. Zero, empty and unreadable values are passed over, so
// 200 followed by 0 leaves 200, while -1 ends at the ceiling, as 30001 does.
TEST(CommandLine, ReadTimeoutRules) {
    const struct {
        QStringList args;
        quint32 timeout;
    } cases[] = {
        {{"zqd640"}, 1000},
        {{"zqd640", "READTIMEOUT=500"}, 500},
        {{"zqd640", "readTimeout=500"}, 500},
        {{"zqd640", "READTIMEOUT="}, 1000},
        {{"zqd640", "READTIMEOUT=0"}, 1000},
        {{"zqd640", "READTIMEOUT=abc"}, 1000},
        {{"zqd640", "READTIMEOUT=12abc"}, 1000},
        {{"zqd640", "READTIMEOUT=1"}, 1},
        {{"zqd640", "READTIMEOUT=30000"}, 30000},
        {{"zqd640", "READTIMEOUT=30001"}, 30000},
        {{"zqd640", "READTIMEOUT=99999"}, 30000},
        {{"zqd640", "READTIMEOUT=-1"}, 30000},
        {{"zqd640", "READTIMEOUT=99999999999999999999"}, 1000},
        {{"zqd640", "READTIMEOUT=200", "READTIMEOUT=300"}, 300},
        {{"zqd640", "READTIMEOUT=200", "READTIMEOUT=0"}, 200},
        {{"zqd640", "XREADTIMEOUT=200"}, 1000},
        // The program's own path is examined too.
        {{"READTIMEOUT=700"}, 700},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.args).readTimeout, c.timeout)
            << c.args.join(' ').toStdString();
    }
}

// The key COMPORT matches in either letter case and its value keeps its own; DEBUG must match as a
// whole word, case included.
TEST(CommandLine, DebugIsExactAndComPortKeepsItsPath) {
    EXPECT_TRUE(ParseCommandLine({"zqd640", "DEBUG"}).debug);
    EXPECT_TRUE(ParseCommandLine({"zqd640", "DEBUG", "DEBUG"}).debug);
    EXPECT_FALSE(ParseCommandLine({"zqd640", "debug"}).debug);
    EXPECT_FALSE(ParseCommandLine({"zqd640", "DEBUG1"}).debug);
    EXPECT_FALSE(ParseCommandLine({"zqd640", "-DEBUG"}).debug);

    EXPECT_EQ(ParseCommandLine({"zqd640", "COMPORT=/dev/pts/3"}).comPort, "/dev/pts/3");
    EXPECT_EQ(ParseCommandLine({"zqd640", "comport=/dev/ttyUSB0"}).comPort, "/dev/ttyUSB0");
    EXPECT_EQ(ParseCommandLine({"zqd640", "COMPORT=/tmp/MixedCase"}).comPort, "/tmp/MixedCase");
    EXPECT_EQ(ParseCommandLine({"zqd640", "COMPORT="}).comPort, "");
}
