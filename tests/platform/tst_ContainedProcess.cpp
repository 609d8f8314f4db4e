#include "ContainedProcess.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
