// The options read before any application object exists: what each command line asks for and
// what the terminal is told.
#include "CommandLine.h"

#include <gtest/gtest.h>

// Each case is an argument list after the program name, the action it should give, the status of
// any terminal answer, and the push file.
TEST(CommandLine, ReadsEachCommandLine)
{
    using Action = CommandLine::Action;
    const struct {
        QStringList arguments;
        Action action;
        int status; // of the terminal answer, -1 when the program starts instead
        // Left empty by every case but those of SendPush.
        QString pushFile = {};
    } cases[] = {
        {{}, Action::RunApplication, -1},
        {{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-reverse")}, Action::RunApplication, -1},
        {{QStringLiteral("--help")}, Action::ShowHelp, 0},
        {{QStringLiteral("-h")}, Action::ShowHelp, 0},
        {{QStringLiteral("--version")}, Action::ShowVersion, 0},
        {{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("-v")}, Action::ShowVersion, 0},
        {{QStringLiteral("--push"), QStringLiteral("/tmp/p.json")}, Action::SendPush, -1, QStringLiteral("/tmp/p.json")},
        {{QStringLiteral("--push=/tmp/q.json")}, Action::SendPush, -1, QStringLiteral("/tmp/q.json")},
        {{QStringLiteral("--push")}, Action::Refuse, 2},
        {{QStringLiteral("--bogus")}, Action::Refuse, 2},
        {{QStringLiteral("stray")}, Action::Refuse, 2},
    };
    for (const auto &c : cases) {
        // The program name goes first, as argv[0] does.
        const CommandLine line(QStringList{QStringLiteral("orvane")} + c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(line.action(), c.action) << what;
        EXPECT_EQ(line.pushFile(), c.pushFile) << what;
        const auto answer = line.terminalAnswer();
        // No terminal answer counts as -1, so a single comparison covers both starting the program
        // and answering.
        EXPECT_EQ(answer ? answer->status : -1, c.status) << what;
        // A refusal, status 2, goes to standard error and carries the usage text.
        if (answer && c.status == 2) {
            EXPECT_TRUE(answer->toStderr) << what;
            EXPECT_TRUE(answer->text.contains(u"Usage: orvane")) << what;
        }
    }
}

TEST(CommandLine, VersionNamesTheBuild)
{
    const auto answer = CommandLine({QStringLiteral("orvane"), QStringLiteral("--version")}).terminalAnswer();
    ASSERT_TRUE(answer);
    // The expected line is put together from the ORVANE_VERSION and ORVANE_BUILD_NUMBER macros by
    // joining string literals, and ends with a newline.
    EXPECT_EQ(answer->text, QStringLiteral("orvane " ORVANE_VERSION " (build " ORVANE_BUILD_NUMBER ")\n"));
}
