/*
 * Reads the program's arguments before the application object exists and settles on one action:
 * run, hand a push file on, show help or version, or refuse. The constructor strips Qt's own
 * options, parses the rest and records the action with its file or error. terminalAnswer() then
 * gives the text and exit code for the actions that end the program at once, and none for those
 * that go on.
 */
#include "CommandLine.h"

#include "BuildIdentity.h"

#include <QCommandLineParser>
#include <QSet>

namespace {

// Options that QGuiApplication takes itself (with the ones that carry a value). They pass the
// pre-read untouched, as they did when the application object saw argv first.
const QSet<QString> &qtValueOptions()
{
    // Each of these takes the next argument as its value, so the option and its value are dropped
    // together.
    static const QSet<QString> options{
        QStringLiteral("-platform"), QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"), QStringLiteral("-plugin"), QStringLiteral("-display"),
        QStringLiteral("-geometry"), QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowtitle"),
        QStringLiteral("-qwindowicon"), QStringLiteral("-title"), QStringLiteral("-name"),
        QStringLiteral("-style"), QStringLiteral("-stylesheet"), QStringLiteral("-session"),
        QStringLiteral("-fontengine"),
    };
    return options;
}

const QSet<QString> &qtFlagOptions()
{
    static const QSet<QString> options{
        QStringLiteral("-reverse"), QStringLiteral("-nograb"), QStringLiteral("-dograb"),
        QStringLiteral("-widgetcount"), QStringLiteral("-visual"), QStringLiteral("-sync"),
    };
    return options;
}

// argv without Qt's own options; the first entry (the program) stays.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList own;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // Index 0 is the program and is never dropped, even if it reads like an option; a value
        // option given last steps past the end, which just ends the loop.
        if (i > 0 && qtValueOptions().contains(arg)) {
            ++i; // and its value
            continue;
        }
        // The QML debugger option is dropped in its one- and two-dash spellings, whatever value
        // follows the equals sign.
        if (i > 0 && (qtFlagOptions().contains(arg) || arg.startsWith(u"-qmljsdebugger=")
                      || arg.startsWith(u"--qmljsdebugger=")))
            continue;
        own.append(arg);
    }
    return own;
}

QCommandLineOption pushOption()
{
    return QCommandLineOption(QStringLiteral("push"),
                              QStringLiteral("Hand the push payload (a JSON object) in <file> to the running Orvane."),
                              QStringLiteral("file"));
}

} // namespace

CommandLine::CommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(pushOption());
    // Declared by hand rather than with addHelpOption()/addVersionOption(): those answer through
    // the application object, which does not exist yet.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version."));
    parser.addOption(help);
    parser.addOption(version);

    // The checks run in a fixed order and the first match wins: "--help --version" shows help, and
    // "--push f extra" is refused for 'extra' before the push is looked at.
    if (!parser.parse(withoutQtOptions(arguments))) {
        m_action = Action::Refuse;
        m_error = parser.errorText();
    } else if (parser.isSet(help)) {
        m_action = Action::ShowHelp;
    } else if (parser.isSet(version)) {
        m_action = Action::ShowVersion;
    } else if (!parser.positionalArguments().isEmpty()) {
        m_action = Action::Refuse;
        m_error = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst());
    } else if (parser.isSet(pushOption())) {
        m_action = Action::SendPush;
        m_pushFile = parser.value(pushOption());
    }
}

std::optional<CommandLine::Answer> CommandLine::terminalAnswer() const
{
    // Help and version end with code 0 and the second member false; a refusal ends with code 2,
    // the second member true, and the usage line after the error.
    switch (m_action) {
    case Action::ShowHelp:
        return Answer{helpText(), false, 0};
    case Action::ShowVersion:
        return Answer{versionText(), false, 0};
    case Action::Refuse:
        return Answer{QStringLiteral("orvane: %1\nUsage: orvane [--push FILE] [--help] [--version]\n").arg(m_error),
                      true, 2};
    // Running and sending a push go on past the command line, so they give no answer.
    case Action::RunApplication:
    case Action::SendPush:
        break;
    }
    return std::nullopt;
}

QString CommandLine::helpText()
{
    return QStringLiteral("Usage: orvane [options]\n"
                          "Orvane: desktop pictures from the tray.\n"
                          "Started again while it runs, Orvane opens or closes the running one's popover.\n"
                          "\n"
                          "Options:\n"
                          "  --push <file>  Hand the push payload (a JSON object) in <file> to the running Orvane.\n"
                          "  -h, --help     Show this help.\n"
                          "  -v, --version  Show the version.\n"
                          "\n"
                          "Qt's own options (-platform, -style, ...) are accepted as well.\n");
}

QString CommandLine::versionText()
{
    // The updater reads this line from an update file to learn which build the file is.
    return BuildIdentity::running().versionLine();
}
