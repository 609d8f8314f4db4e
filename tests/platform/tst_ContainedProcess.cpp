#include "ContainedProcess.h"
#include "QtPrinters.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using End = ContainedProcess::Outcome::End;

// A shell script in `dir` that runs `body`.
QString script(const QTemporaryDir &dir, const QByteArray &body)
{
    const QString path = dir.filePath(QStringLiteral("program"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

// How a program ended, as the caller needs to tell it apart; its output and its place, and that
// it gets nothing of ours but the three standard descriptors.
TEST(ContainedProcess, SaysHowTheProgramEnded)
{
    const struct
    {
        const char *name;
        QByteArray body;
        End end;
        int exitCode;
        QByteArray output;
    } cases[] = {
        {"exits", "echo \"$1 in ${PWD##*/} with $ANSWER\"\nexit 3\n", End::Exited, 3, "first in work with 42\n"},
        {"crashes", "kill -SEGV $$\n", End::Crashed, -1, {}},
        {"talks too much", "yes\n", End::TooMuchOutput, -1, QByteArray("y\n").repeated(32)},
        {"hangs", "exec sleep 300\n", End::TimedOut, -1, {}},
        {"gets none of our descriptors", "[ -e /proc/$$/fd/$OURS ] && echo open || echo closed\n", End::Exited, 0, "closed\n"},
    };
    // A descriptor of ours that is not closed on exec: a program started the plain way gets it.
    int ours[2];
    ASSERT_EQ(::pipe(ours), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("work"));
        ContainedProcess::Request request;
        request.program = script(dir, c.body);
        request.arguments = {QStringLiteral("first")};
        request.environment.insert(QStringLiteral("ANSWER"), QStringLiteral("42"));
        request.environment.insert(QStringLiteral("OURS"), QString::number(ours[1]));
        request.environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        request.workingDirectory = dir.filePath(QStringLiteral("work"));
        // Only the program that must be given up on gets a short time; the others may be slow to start.
        request.timeoutMs = c.end == End::TimedOut ? 1500 : 20'000;
        request.maxOutputBytes = 64;
        const ContainedProcess::Outcome outcome = ContainedProcess::run(request);
        EXPECT_EQ(int(outcome.end), int(c.end)) << outcome.error.toStdString();
        if (c.end == End::Exited) {
            EXPECT_EQ(outcome.exitCode, c.exitCode);
        }
        EXPECT_EQ(outcome.output, c.output);
    }
    ::close(ours[0]);
    ::close(ours[1]);
}

TEST(ContainedProcess, AProgramThatCannotRunIsNotStarted)
{
    QTemporaryDir dir;
    for (const QString &program : {dir.filePath(QStringLiteral("missing")), dir.path()}) {
        ContainedProcess::Request request;
        request.program = program;
        const ContainedProcess::Outcome outcome = ContainedProcess::run(request);
        EXPECT_EQ(int(outcome.end), int(End::NotStarted)) << program.toStdString();
        EXPECT_FALSE(outcome.error.isEmpty());
    }
}

// Nothing the program starts outlives the run, also where its keeper cannot end it: a program
// that stops its keeper (once, or again and again from a session of its own) is ended with all it
// started; where the process list cannot be read nothing is started, for nothing could be ended.
TEST(ContainedProcess, LeavesNothingWhereTheKeeperCannotSweep)
{
    const QByteArray child = "setsid sh -c 'echo $$ > child; exec sleep 300' &\n";
    const QByteArray stopper = "setsid sh -c 'echo $$ > child; while :; do kill -STOP $KEEPER; sleep 0.01; done' &\n";
    const struct
    {
        const char *name;
        QByteArray body;
        bool readableProcessList;
        End end;
    } cases[] = {
        {"stops its keeper", child + "while [ ! -s child ]; do sleep 0.05; done\nkill -STOP $PPID\nexec sleep 300\n", true, End::TimedOut},
        {"has its keeper stopped again and again", "export KEEPER=$PPID\n" + stopper + "while [ ! -s child ]; do sleep 0.05; done\nexec sleep 300\n", true, End::TimedOut},
        {"cannot be watched", "touch ran\n" + child + "exit 0\n", false, End::NotStarted},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ContainedProcess::Request request;
        request.program = script(dir, c.body);
        request.environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        request.workingDirectory = dir.path();
        request.timeoutMs = 1500;
        if (!c.readableProcessList)
            request.processList = dir.filePath(QStringLiteral("no-proc"));
        const ContainedProcess::Outcome outcome = ContainedProcess::run(request);
        EXPECT_EQ(int(outcome.end), int(c.end)) << outcome.error.toStdString();
        QFile pidFile(dir.filePath(QStringLiteral("child")));
        const qint64 pid = pidFile.open(QIODevice::ReadOnly) ? pidFile.readAll().trimmed().toLongLong() : 0;
        if (c.readableProcessList) {
            ASSERT_GT(pid, 0);
            // Ended at once, gone as soon as its parent (init, once the keeper is gone) reaps it.
            EXPECT_TRUE(waitUntil([&] { return isProcessGone(pid); }, 5000)) << "process " << pid << " outlived the run";
            if (!isProcessGone(pid))
                ::kill(pid_t(pid), SIGKILL);
        } else {
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ran")))) << "the program ran";
            EXPECT_TRUE(outcome.error.contains(u"/proc") || outcome.error.contains(u"no-proc")) << outcome.error.toStdString();
        }
    }
}
