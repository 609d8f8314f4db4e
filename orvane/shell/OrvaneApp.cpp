#include "OrvaneApp.h"

#include "AppDelegate.h"
#include "AppPaths.h"
#include "CommandLine.h"
#include "DatabaseFailureDialog.h"
#include "DefaultShellServices.h"
#include "Dispatch.h"
#include "LocalPushProvider.h"
#include "Localize.h"
#include "Logging.h"
#include "PictureSizeLimit.h"
#include "ProcessMemory.h"
#include "Preferences.h"
#include "RealmManager.h"
#include "Shared.h"
#include "ShellPagesServices.h"
#include "SingleInstance.h"
#include "WebEngineGraphics.h"
#include "X11UnderWayland.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTextStream>

namespace {

int fail(int code, const QString &message)
{
    QTextStream(stderr) << "orvane: " << message << '\n';
    return code;
}

// Opens the database as the shared handle. Without its records the program cannot work: the
// user is told which file, why and what to do (the file stays as it is), and null is returned.
RealmManager *openDatabase()
{
    RealmManager::OpenResult opened = RealmManager::open(RealmManager::defaultPath());
    if (!opened) {
        fail(1, opened.error());
        DatabaseFailureDialog::show(opened.error());
        return nullptr;
    }
    return Shared<RealmManager>::instance([&] { return std::move(opened).value(); });
}

// Damage deeper in the file is looked for once start-up is over: a whole-file read. Once it is
// found the database takes no more writes, and the writers stop before the dialog shows: its
// event loop runs their timers and queued steps while the user reads.
void checkDatabaseLater(RealmManager *realm, AppDelegate *delegate)
{
    QPointer<AppDelegate> running(delegate);
    Dispatch::after(RealmManager::damageCheckDelayMs, realm, [realm, running] {
        realm->checkForDamage([running](const QString &message) {
            if (running)
                running->stopWriters();
            fail(1, message);
            DatabaseFailureDialog::show(message);
        });
    });
}

QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int OrvaneApp::sendPush(int argc, char *argv[], const QString &path)
{
    // No display is needed to hand over a payload.
    QCoreApplication app(argc, argv);
    AppPaths::configureApplication();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(2, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(2, QStringLiteral("%1 does not hold a JSON object").arg(path));
    const Result<void> sent = SingleInstance::send(SingleInstance::defaultSocketPath(), {{QStringLiteral("push"), document.object()}});
    if (!sent)
        return fail(1, sent.error());
    return 0;
}

int OrvaneApp::run(int argc, char *argv[])
{
    ProcessMemory::returnLargeBlocks(); // before any thread: a long session keeps no freed pictures
    const CommandLine commandLine(argumentList(argc, argv));
    if (const auto answer = commandLine.terminalAnswer()) {
        QTextStream(answer->toStderr ? stderr : stdout) << answer->text;
        return answer->status;
    }
    if (commandLine.action() == CommandLine::Action::SendPush)
        return sendPush(argc, argv, commandLine.pushFile());

    X11UnderWayland::apply(argc, argv);
    // The web engine's graphics are made when the popover first shows (PopoverWindow).
    WebEngineGraphics::chooseGraphicsApi();
    QApplication app(argc, argv);
    AppPaths::configureApplication();
    PictureSizeLimit::install(); // before any view decodes a picture
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    QString error;
    switch (instance.claim(&error)) {
    case SingleInstance::Claim::AnotherRunning:
        if (const Result<void> sent = SingleInstance::send(instance.socketPath(), {{QStringLiteral("reopen"), true}}); !sent)
            return fail(1, sent.error());
        return 0;
    case SingleInstance::Claim::Failed:
        qCWarning(lcShell).noquote() << "running without the single-instance socket:" << error;
        break;
    case SingleInstance::Claim::Listening:
        break;
    }

    // The tray icon does not wait for the keyring; the service requests wait for the token.
    Preferences::shared()->start(2000, Preferences::TokenWait::Requests);
    RealmManager *realm = openDatabase();
    if (!realm)
        return 1;
    // Made for the first view (the shipped fonts are registered at launch, for the menu too).
    std::unique_ptr<QQmlEngine> engine;
    const auto viewEngine = [&engine] {
        if (!engine) {
            engine = std::make_unique<QQmlEngine>();
            Localize::attach(engine.get());
        }
        return engine.get();
    };
    DefaultShellServices services;
    ShellPagesServices pagesServices;
    Shared<PagesServices>::replace(&pagesServices);
    LocalPushProvider push;
    AppDelegate delegate(viewEngine, &services, &push);
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate, &AppDelegate::applicationShouldHandleReopen);
    QObject::connect(&instance, &SingleInstance::pushReceived, &push, &LocalPushProvider::deliver);
    delegate.applicationDidFinishLaunching();
    checkDatabaseLater(realm, &delegate);
    instance.startDelivering(); // what came while starting, then everything as it comes
    const int status = app.exec();
    Shared<PagesServices>::replace(nullptr);
    return status;
}
