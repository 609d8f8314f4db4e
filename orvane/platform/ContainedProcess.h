#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program to its end and leaves nothing of it running: every process it starts ends with
// it, also one that started a session of its own (setsid), which a process group cannot reach.
// A small keeper process stands between: it is a child subreaper (so that the program's orphans
// become its children, not init's), and once the program has ended, or has been given up on, it
// kills and reaps its children until none is left. This process itself never becomes a subreaper,
// so that nothing else it starts (a browser through xdg-open) is taken for the program's.
// A keeper that has not finished within its grace once told to stop (the program stopped it, or a
// process does not die at once) is not simply killed, which would hand what it holds to init:
// everything under it is killed from here first.
// Blocks the calling thread; safe on any thread.
namespace ContainedProcess {

struct Request
{
    QString program; // an absolute path
    QStringList arguments;
    QProcessEnvironment environment;
    QString workingDirectory; // empty: this process's
    int timeoutMs = 20'000;
    qint64 maxOutputBytes = 4096; // of standard output; standard input and error are /dev/null
    // The process list the program's processes are found in to be ended. Nothing is run when it
    // cannot be read: what the program started could not be ended. Tests name one that is missing.
    QString processList = QStringLiteral("/proc");
};

struct Outcome
{
    enum class End {
        Exited,        // exitCode says how
        Crashed,       // ended by a signal
        NotStarted,    // error says why
        TimedOut,      // ended by us after timeoutMs
        TooMuchOutput, // ended by us once it wrote more than maxOutputBytes
    };

    End end = End::NotStarted;
    int exitCode = -1;
    QByteArray output; // standard output, up to maxOutputBytes
    QString error;

    bool succeeded() const { return end == End::Exited && exitCode == 0; }
    // Why `program` (as named to the user: "the update file") gave no answer; empty when it did.
    QString failure(const QString &program) const;
};

Outcome run(const Request &request);

} // namespace ContainedProcess
