#pragma once

#include "../wallpaper/WallpaperTestKit.h"

#include "AccessFileManager.h"
#include "LanguageChange.h"
#include "ListsManager.h"
#include "LoginItem.h"
#include "RecordingPagesServices.h"
#include "Shared.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

// What the pages talk to, made fresh for one test: the engine's scope (fixture service, settings
// and database in a temporary folder with the picture folder "Orvane" there, fake screens, a
// recording desktop, fake time) with the engine installed as the shared one, the folder record
// and chooser over a file of that folder, a login item in a temporary autostart folder, the lists
// owner, and recording services for what goes up to the shell. Views are made after it, so that
// they observe these.
class PagesTestScope : public EngineScope
{
public:
    PagesTestScope()
        : folders(QDir(realm.dir()).filePath(QStringLiteral("Bookmarks.dict")))
        , loginItem(autostart.path(), QStringLiteral("/usr/bin/orvane"))
    {
        Shared<LoginItem>::replace(&loginItem);
        Shared<AccessFileManager>::replace(&folders);
        Shared<DesktopImageManager>::replace(engine.get());
        lists = std::make_unique<ListsManager>(realm.realm());
        Shared<ListsManager>::replace(lists.get());
        Shared<LanguageChange>::reset();
    }
    ~PagesTestScope()
    {
        for (QFileDialog *chooser = openChooser(); chooser; chooser = openChooser())
            chooser->reject();
        Shared<LanguageChange>::reset();
        Shared<ListsManager>::reset();
        Shared<DesktopImageManager>::reset();
        Shared<AccessFileManager>::reset();
        Shared<LoginItem>::reset();
    }

    // The folder chooser that is showing (the newest), none when none is.
    static QFileDialog *openChooser()
    {
        QFileDialog *found = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                found = d;
        }
        return found;
    }
    // Picks `path` in the showing chooser as the user does: goes to the folder above it, types its
    // name and accepts. False when no chooser shows or it refuses the choice (stays open).
    static bool pickInChooser(const QString &path)
    {
        QPointer<QFileDialog> chooser = openChooser(); // it deletes itself once closed
        auto *name = chooser ? chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return false;
        const QFileInfo picked(path);
        chooser->setDirectory(picked.absolutePath());
        name->setText(picked.fileName());
        static_cast<QDialog *>(chooser)->accept(); // the accept button: the chooser checks the choice
        QCoreApplication::processEvents();
        return !chooser || !chooser->isVisible();
    }

    // Everything that left the pages so far, in kinds: the calls up to the shell, then the
    // pictures handed to the desktop ("desktop <screen>=<file>"), then the service's requests
    // (GraphQL by operation name, others by path).
    QStringList outgoing() const
    {
        QStringList out = services.calls;
        for (const QString &call : calls())
            out << u"desktop " + call;
        for (const FixtureRequest &r : service.requests())
            out << (r.operationName().isEmpty() ? r.path() : r.operationName());
        return out;
    }

    RecordingPagesServices services;
    AccessFileManager folders;
    std::unique_ptr<ListsManager> lists;
    QTemporaryDir autostart;
    LoginItem loginItem;
};
