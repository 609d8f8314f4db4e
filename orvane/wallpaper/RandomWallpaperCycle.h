#pragma once

#include "Photo.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class DesktopImageManager;
class DesktopPicture;

// The auto-changing wallpaper: at the chosen interval, a new set of photos (from the service or
// from the local library) replaces the pictures of every screen. It has no timer: the heartbeat
// calls refresh() every second, the wake handling calls postponeOverdueRandomChange(), and the
// shell may start a change itself (pickRandomPhotos, after setting isRandomProgress).
//
// A change stores the set in the default library (new service photos typed "random" and
// "pending"), downloads the missing pictures in one batch and hands one file per screen to the
// engine. Only once the pictures have been applied do the new photos turn "active" and the
// previous set leave the library with its files; a photo of the previous set that a screen still
// shows (its download for that screen failed, say) stays until a later change finds it unshown.
// Lives on the GUI thread; owned by DesktopImageManager.
class RandomWallpaperCycle : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 wakePostponement = 180; // seconds between a wake and an overdue change

    RandomWallpaperCycle(DesktopImageManager *engine, DesktopPicture *desktop, QObject *parent = nullptr);

    // Seconds between two changes for an interval code; one day for an unknown code.
    static double intervalForCode(qint64 code);
    // The interval of the code in the settings.
    static double randomWallpaperInterval();

    bool isRandomProgress() const { return m_isRandomProgress; }
    void setIsRandomProgress(bool value);
    QStringList latestRandomPhotoIds() const { return m_latestRandomPhotoIds; }
    QList<PhotoPtr> randomPhotos() const { return m_randomPhotos; }

    // The tick: starts a change when the option is on, none is running and strictly more than the
    // interval has passed since the last one (a last change "in the future", after the clock was
    // set back, counts as overdue). Stamps the start.
    void refresh();
    // The wake: an overdue change is moved to wakePostponement seconds from now.
    void postponeOverdueRandomChange();
    // One change; the caller has set isRandomProgress, which the change clears when the files
    // have been handed to the desktop (or at once when no photo was found).
    void pickRandomPhotos();
    // For good: no change starts, and one under way goes no further than the step it is in (its
    // answer, downloads and hand-over to the desktop are dropped as they come back).
    void stop();

signals:
    void isRandomProgressChanged();
    void latestRandomPhotoIdsChanged();
    void randomPhotosChanged();

private:
    using Continuation = std::function<void()>;

    // Whether a step coming back to `cycle` goes on.
    static bool goesOn(const QPointer<RandomWallpaperCycle> &cycle) { return cycle && !cycle->m_stopped; }

    void mergeRandomResults(const std::optional<QList<PhotoPtr>> &photos);
    void applyRandomPhotos(const QList<PhotoPtr> &photos);
    void downloadRandomPhotos(const QList<PhotoPtr> &photos, const QStringList &previousIds);
    void downloadMissingPhotos(const QList<PhotoPtr> &missing, Continuation continuation);
    void finishRandomChange(const QList<PhotoPtr> &photos, const QStringList &previousIds);
    void activatePendingPhotos(const QList<PhotoPtr> &photos);
    void retirePreviousSet(const QStringList &previousIds);
    void deleteUnshownPhotos(const QStringList &previousIds, const QStringList &shownFiles);

    DesktopImageManager *m_engine;
    DesktopPicture *m_desktop;
    bool m_isRandomProgress = false;
    bool m_stopped = false;
    QStringList m_latestRandomPhotoIds;
    QList<PhotoPtr> m_randomPhotos;
};
