/*
 * Carries out the desktop steps of an update. relaunch starts a detached shell waiter and then
 * quits; openFolder hands the folder to the shared opener.
 */
#include "DesktopUpdateActions.h"

#include "ExternalOpener.h"
#include "Logging.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>

void DesktopUpdateActions::relaunch(const QString &appImage)
{
    // The path and the process id are arguments of the script, never part of its text.
    const QString script = QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$0\"");
    const bool started = QProcess::startDetached(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, appImage, QString::number(QCoreApplication::applicationPid())});
    if (!started)
        qCWarning(lcShell) << "updater: could not start the relaunch; the update is installed for the next start";
    // Queued, so the quit happens from the event loop after this call returns.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void DesktopUpdateActions::openFolder(const QString &folder)
{
    ExternalOpener::shared()->openFolder(folder);
}
