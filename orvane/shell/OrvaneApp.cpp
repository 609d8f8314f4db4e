#include "OrvaneApp.h"

#include "AppDelegate.h"
#include "AppPaths.h"
#include "DatabaseFailureDialog.h"
#include "DefaultShellServices.h"
#include "LocalPushProvider.h"
#include "Localize.h"
#include "Logging.h"
#include "Preferences.h"
#include "RealmManager.h"
#include "Shared.h"
#include "ShellPagesServices.h"
#include "SingleInstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QTextStream>
#include <QtWebEngineQuick>

#include <cstring>

namespace {

QCommandLineOption pushOption()
{
    return QCommandLineOption(QStringLiteral("push"),
                              QStringLiteral("Hands the push payload (a JSON object) in <file> to the running Orvane."),
                              QStringLiteral("file"));
}

void setUpParser(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Orvane: desktop pictures from the tray."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(pushOption());
}

bool wantsPush(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--push") == 0 || std::strncmp(argv[i], "--push=", 7) == 0)
            return true;
    }
    return false;
}

int fail(int code, const QString &message)
{
    QTextStream(stderr) << "orvane: " << message << '\n';
    return code;
}

// Opens the database as the shared handle. Without its records the program cannot work: the
// user is told which file, why and what to do (the file stays as it is), and false is returned.
bool openDatabase()
{
    RealmManager::OpenResult opened = RealmManager::open(RealmManager::defaultPath());
    if (!opened.realm) {
        fail(1, opened.error);
        DatabaseFailureDialog::show(opened.error);
        return false;
    }
    Shared<RealmManager>::instance([&] { return std::move(opened.realm); });
    return true;
}

} // namespace

int OrvaneApp::sendPush(int argc, char *argv[])
{
    // No display is needed to hand over a payload.
    QCoreApplication app(argc, argv);
    AppPaths::configureApplication();
    QCommandLineParser parser;
    setUpParser(parser);
    parser.process(app);
    const QString path = parser.value(pushOption());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(2, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(2, QStringLiteral("%1 does not hold a JSON object").arg(path));
    QString why;
    if (!SingleInstance::send(SingleInstance::defaultSocketPath(), {{QStringLiteral("push"), document.object()}}, &why))
        return fail(1, why);
    return 0;
}

int OrvaneApp::run(int argc, char *argv[])
{
    if (wantsPush(argc, argv))
        return sendPush(argc, argv);

    QtWebEngineQuick::initialize();
    QApplication app(argc, argv);
    AppPaths::configureApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    setUpParser(parser);
    parser.process(app);

    SingleInstance instance;
    QString error;
    switch (instance.claim(&error)) {
    case SingleInstance::Claim::AnotherRunning:
        if (!SingleInstance::send(instance.socketPath(), {{QStringLiteral("reopen"), true}}, &error))
            return fail(1, error);
        return 0;
    case SingleInstance::Claim::Failed:
        qCWarning(lcShell).noquote() << "running without the single-instance socket:" << error;
        break;
    case SingleInstance::Claim::Listening:
        break;
    }

    Preferences::shared()->start();
    if (!openDatabase())
        return 1;
    QQmlEngine engine;
    Localize::attach(&engine);
    DefaultShellServices services;
    ShellPagesServices pagesServices;
    Shared<PagesServices>::replace(&pagesServices);
    LocalPushProvider push;
    AppDelegate delegate(&engine, &services, &push);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, &AppDelegate::applicationShouldHandleReopen);
    QObject::connect(&instance, &SingleInstance::pushReceived, &push, &LocalPushProvider::deliver);
    delegate.applicationDidFinishLaunching();
    instance.startDelivering(); // what came while starting, then everything as it comes
    const int status = app.exec();
    Shared<PagesServices>::replace(nullptr);
    return status;
}
