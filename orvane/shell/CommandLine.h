#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's own options, read from argv before any application object exists, so that
// `--help`, `--version` and a mistyped option answer on the terminal without a display, the web
// engine or the single-instance socket. Qt's own GUI options (-platform, -style, ...) are left to
// the application object.
class CommandLine
{
public:
    explicit CommandLine(const QStringList &arguments);

    enum class Action { RunApplication, SendPush, ShowHelp, ShowVersion, Refuse };
    Action action() const { return m_action; }
    QString pushFile() const { return m_pushFile; }
    QString errorText() const { return m_error; } // for Refuse

    // What the terminal is told, and the exit status, for ShowHelp, ShowVersion and Refuse;
    // nothing for the actions that start the program.
    struct Answer {
        QString text;
        bool toStderr = false;
        int status = 0;
    };
    std::optional<Answer> terminalAnswer() const;

    static QString helpText();
    static QString versionText();

private:
    Action m_action = Action::RunApplication;
    QString m_pushFile;
    QString m_error;
};
