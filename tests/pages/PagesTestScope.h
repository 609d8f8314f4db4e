#pragma once

#include "DesktopImageManager.h"
#include "Dispatch.h"
#include "FakeScheduler.h"
#include "LanguageChange.h"
#include "ListsManager.h"
#include "LoginItem.h"
#include "RecordingDesktopPicture.h"
#include "RecordingPagesServices.h"
#include "ScopedRealm.h"
#include "Shared.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

// What the pages talk to, made fresh for one test: settings and database in a temporary folder
// (the picture folder "Orvane" there), recording services, a wallpaper engine over a recording
// desktop, a login item in a temporary autostart folder, the lists owner, fake time. Views are
// made after it, so that they observe these.
class PagesTestScope
{
public:
    PagesTestScope()
        : loginItem(autostart.path(), QStringLiteral("/usr/bin/orvane"))
    {
        Shared<LoginItem>::replace(&loginItem);
        engine = std::make_unique<DesktopImageManager>(&desktop);
        Shared<DesktopImageManager>::replace(engine.get());
        lists = std::make_unique<ListsManager>(realm.realm());
        Shared<ListsManager>::replace(lists.get());
        Shared<LanguageChange>::reset();
    }
    ~PagesTestScope()
    {
        Shared<LanguageChange>::reset();
        Shared<ListsManager>::reset();
        Shared<DesktopImageManager>::reset();
        engine.reset();
        Dispatch::waitForWorkers();
        QCoreApplication::processEvents();
        Shared<LoginItem>::reset();
    }

    Preferences &prefs() { return realm.preferences(); }

    ScopedRealm realm;
    ScopedFakeTime time;
    RecordingPagesServices services;
    RecordingDesktopPicture desktop;
    std::unique_ptr<DesktopImageManager> engine;
    std::unique_ptr<ListsManager> lists;
    QTemporaryDir autostart;
    LoginItem loginItem;
};
