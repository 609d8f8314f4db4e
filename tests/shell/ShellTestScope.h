#pragma once

#include "AppDelegate.h"
#include "FakeClock.h"
#include "FakeScheduler.h"
#include "Heartbeat.h"
#include "PopoverWindow.h"
#include "Preferences.h"
#include "RecordingAnalytics.h"
#include "RecordingShellServices.h"
#include "RecordingUpdateController.h"
#include "Shared.h"
#include "StatusItem.h"
#include "UpdaterManager.h"

#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>

// One AppDelegate over recording services, a settings file of its own, fake time and recorded
// analytics. Settings are changed before launch() to set the scene.
class ShellTestScope
{
public:
    ShellTestScope()
        : prefs(std::make_unique<Preferences>(dir.filePath(QStringLiteral("orvane.conf"))))
    {
        Shared<Preferences>::replace(prefs.get());
        prefs->setDeviceId(QStringLiteral("0123456789abcdef0123456789abcdef"));
        // The popover's header reads the updater: a recording one, not the real update engine.
        Shared<UpdaterManager>::replace(&updater);
    }
    ~ShellTestScope()
    {
        delegate.reset();
        Shared<UpdaterManager>::reset();
        Shared<Preferences>::reset();
    }

    AppDelegate &make()
    {
        delegate = std::make_unique<AppDelegate>(
            [this] {
                engineMade = true;
                return &engine;
            },
            &services, &push);
        return *delegate;
    }
    AppDelegate &launch()
    {
        if (!delegate)
            make();
        delegate->applicationDidFinishLaunching();
        time.scheduler().runDue();
        return *delegate;
    }
    // What exists of the delegate's parts at this moment.
    QString state() const
    {
        QStringList parts;
        const AppDelegate *d = delegate.get();
        if (!d)
            return {};
        if (d->window())
            parts << QStringLiteral("window");
        if (d->menu())
            parts << QStringLiteral("menu");
        if (d->popover())
            parts << QStringLiteral("popover");
        if (d->statusItem())
            parts << QStringLiteral("tray");
        if (d->hasObservers())
            parts << QStringLiteral("observers");
        if (d->imageFactory())
            parts << QStringLiteral("images");
        if (d->heartbeat()->isRunning())
            parts << QStringLiteral("heartbeat");
        return parts.join(u' ');
    }
    // The recorded calls, without the heartbeat's steps.
    QStringList callsBesidesHeartbeat()
    {
        QStringList out;
        for (const QString &call : services.take()) {
            if (!call.startsWith(u"refresh"))
                out << call;
        }
        return out;
    }

    ScopedFakeTime time;
    RecordingAnalytics analytics;
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
    RecordingShellServices services;
    RecordingPushProvider push{&services};
    UpdaterManager updater{std::make_unique<RecordingUpdateController>()};
    QQmlEngine engine;
    bool engineMade = false; // whether the delegate asked for its engine
    std::unique_ptr<AppDelegate> delegate;
};
