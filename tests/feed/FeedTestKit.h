#pragma once

#include "../wallpaper/WallpaperTestKit.h"

#include "Clock.h"

#include "ListsManager.h"
#include "PhotosManagers.h"
#include "RecordingAnalytics.h"

// Everything the popover's views talk to, made for one test: the engine's scope (fixture service,
// fresh database and settings, fake screens, recording desktop, fake time) with the engine, a
// lists manager and an empty feed registry installed as the shared ones, and recorded analytics.
class FeedScope : public EngineScope
{
public:
    static constexpr char deviceId[] = "device-1";

    FeedScope()
    {
        Shared<DesktopImageManager>::replace(engine.get());
        Shared<PhotosManagers>::reset();
        prefs().setDeviceId(QString::fromLatin1(deviceId));
        lists = std::make_unique<ListsManager>(realm.realm());
        Shared<ListsManager>::replace(lists.get());
    }
    ~FeedScope()
    {
        Shared<ListsManager>::reset();
        lists.reset();
        Shared<PhotosManagers>::reset();
        Shared<DesktopImageManager>::reset();
    }

    // Publishes lists "id:type" in this order (positions 1, 2, ...); the first becomes current
    // unless the current one is among them.
    void setLists(const QStringList &entries)
    {
        QList<ListPtr> out;
        qint64 position = 0;
        for (const QString &entry : entries) {
            const QString id = entry.section(u':', 0, 0);
            out << LIST::make(id, u"Name " + id, entry.section(u':', 1, 1), QString(), ++position);
        }
        lists->applyFetchedLists(out);
    }
    // The fixture's lists, as a lists fetch gives them.
    bool fetchLists()
    {
        lists->fetchNow();
        return waitUntil([&] { return !lists->loading(); });
    }
    PhotosManager *feed(const QString &listId) { return PhotosManagers::shared()->manager(listId); }
    // Lets the feed's answer arrive and its loading end.
    bool settle(PhotosManager *feed)
    {
        return waitUntil([feed] { return !feed->loading(); });
    }
    // Requests for photo pages so far: "first" or the after cursor.
    QStringList pageRequests() const
    {
        QStringList out;
        for (const FixtureRequest &r : service.requests(QStringLiteral("Photos"))) {
            const QString after = r.variables().value(QLatin1String("after")).toString();
            out << (after.isEmpty() ? QStringLiteral("first") : after);
        }
        return out;
    }
    // Lets more than the feed's one-second throttle pass.
    void passThrottle() { time.scheduler().advance(1000); }

    RecordingAnalytics analytics;
    std::unique_ptr<ListsManager> lists;
};

// A photo of a feed, as the service gives them.
inline PhotoPtr feedPhoto(const QString &id, qint64 width = 1920, qint64 height = 1080)
{
    return Photo::make({.id = id, .type = QStringLiteral("photo"), .width = width, .height = height});
}
