#pragma once

#include "FileSystemWatcher.h"
#include "PictureReadStamp.h"
#include "Result.h"
#include "Scheduler.h"

#include <QFileInfo>
#include <QHash>
#include <QSize>
#include <QSizeF>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class DesktopImageManager;

// Keeps the picture folder and the local library in step: a picture the user puts directly into
// the folder joins the library (type "locally", with a thumbnail), one that leaves the folder
// leaves the library. Measures the folder for the settings page and imports a whole folder on
// request. Lives on the GUI thread; owned by DesktopImageManager.
//
// Only items directly inside the picture folder count, and only they are watched: what happens in
// ".thumb", ".notch" or any other subfolder changes nothing, and a picture leaves the library only
// while no file of its name lies in the folder (a same-named file removed in a subfolder must not
// trash the user's picture).
//
// A reported picture is imported once it is complete: closed after writing or moved in, or, for a
// writer that keeps it open, once its size stayed the same for settleMs. A picture of the library
// whose file is written again or replaced gets its record and thumbnail made anew. When events
// were lost (the kernel queue overflowed) or the folder itself went and came back, the folder is
// scanned again in full: present pictures are imported once they have settled (a folder put back
// may still be being written), imported pictures no longer there leave. A folder that came back
// gets its ".thumb" and ".notch" subfolders at once, not a batch later. A file under the name of a
// service photo whose downloads are recorded is never taken for the user's while it changes.
//
// What a worker has read of a file is stored only when the file is, at that moment, still there,
// the same file (PictureReadStamp) and in the picture folder: a file changed since it was read is
// read again, one gone or left behind by a change of folder is not stored.
class PictureFolderImport : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const Result<void> &imported)>;

    static constexpr qint64 batchDelayMs = 1000; // a batch of folder events is handled this late
    static constexpr qint64 settleMs = 2000;     // a file still open for writing counts as complete
                                                 // once its size stayed the same this long

    explicit PictureFolderImport(DesktopImageManager *engine, QObject *parent = nullptr);

    // The folder tree's allocated size in megabytes of 1,000,000 bytes; 0 until first measured.
    double sizeOfImages() const { return m_sizeOfImages; }
    // The id of the folder's watch: none before the first start or after a failed one; the last
    // id after a stop.
    std::optional<QUuid> watcherId() const { return m_watcherId; }

    // Measures the folder off the GUI thread; sizeOfImages changes later (a failure keeps it).
    void updateSizeOfImages();
    // Measures the folder and starts watching it. Whether reported pictures are imported is the
    // import setting at this moment, for the life of the watch.
    void startWatching();
    void stopWatching();
    // For good: the watch stops, and neither the events and imports still queued nor any later
    // call import or remove a picture.
    void stop();

    // Imports every picture of the folder: listed off the GUI thread, sorted by name, taken from
    // the end of the list, read on workers side by side (PictureFileCheck) and stored on the GUI
    // thread one after another in that order, their thumbnails made on workers meanwhile; reads
    // and thumbnails together up to one per core at a time (the next picture waits for a free
    // slot). A new full import takes over what is left of an earlier one. Returns at once.
    void importDesktopImageDirectory();
    // Imports one picture file of the picture folder unless it is a service photo's download
    // (ServicePhotoClaim: a file its download stored, not one that only bears its name) or a photo
    // of the MD5 of its name (imported before) exists. A file under the name of a photo whose
    // downloads are recorded is first left to settle (it may be the photo's own, being put back).
    // The file is read off the GUI thread (PictureFileCheck); the photo is stored when that read
    // answers, its thumbnail made off the GUI thread. A picture narrower than a card has no
    // thumbnail and no error.
    void importDesktopImage(const QString &baseName, const QString &fileName, const QUrl &url, Completion completion);

    // The folder is looked at again in full: imported pictures whose file is gone leave the
    // library; with `importing`, every picture in it that the library lacks is imported once it
    // has settled, as a picture the watch reports is (a folder put back may still be written). A
    // folder that is missing or cannot be listed changes nothing.
    void rescanDesktopImageDirectory(bool importing);
    // The library photo imported from this file (the MD5 of its name) gets its size and thumbnail
    // from the file as it is now, its header read off the GUI thread; nothing when there is no
    // such photo or the file does not decode. Of several reads of one picture, only the newest
    // lands.
    void refreshDesktopImage(const QString &name);

signals:
    void sizeOfImagesChanged();

private:
    void scheduleDirectoryEvents(const QList<FileSystemWatcher::Event> &events, bool importing);
    void remakeSubfoldersWhenBack(const QList<FileSystemWatcher::Event> &events);
    void handleDesktopImageDirectoryEvents(const QList<FileSystemWatcher::Event> &events, bool importing);
    void removeGonePictures(const QStringList &names);
    void importNextDesktopImage();
    void takeForImport(const QFileInfo &file);
    void readTaken(quint64 serial, const QString &path);
    void storeTakenInOrder();
    static int maxThumbnailsAtOnce();
    void importAddedFile(const QString &name, bool settled = false);
    // `reread`: the file changed while it was read before (see readStillHolds).
    void importPicture(const QString &baseName, const QString &fileName, const QUrl &url, Completion completion,
                       bool settled, bool reread = false);
    static bool mayAdopt(const QString &baseName, const QString &fileName, const QString &path);
    bool isToBeRead(const QString &baseName, const QString &fileName, const QString &path, bool settled);
    using CheckDone = std::function<void(const Result<QSize> &size, const PictureReadStamp &stamp)>;
    void checkPicture(const QString &path, CheckDone done);
    void store(const QString &baseName, const QString &fileName, const QUrl &url, const Result<QSize> &size,
               const PictureReadStamp &stamp, bool reread, const std::function<void()> &readAgain,
               const Completion &completion);
    // Whether what was read of `name` may be stored now; otherwise the one of `readAgain` (it
    // changed since), `stillWritten` (it changed again while it was read again: `reread`) or
    // `dropped` (gone, or no longer in the picture folder) has been called.
    bool readStillHolds(const QString &name, const PictureReadStamp &stamp, bool reread,
                        const std::function<void()> &readAgain, const std::function<void()> &stillWritten,
                        const std::function<void()> &dropped);
    void startRefresh(const QString &name, bool reread);
    void refreshDesktopImage(const QString &name, quint64 serial, const std::optional<QSizeF> &size,
                             const PictureReadStamp &stamp, bool reread);
    void settle(const QString &name);
    void checkSettled(const QString &name);
    void stopSettling(const QString &name);
    void setSizeOfImages(double value);

    struct Settling
    {
        qint64 size = -1;
        qint64 modifiedMs = 0;
        Scheduler::TaskId timer = 0;
    };

    DesktopImageManager *m_engine;
    FileSystemWatcher m_watcher;
    std::optional<QUuid> m_watcherId;
    double m_sizeOfImages = 0.0;
    // A picture of the full import taken from its list, until it is stored or refused.
    struct Taken
    {
        quint64 serial = 0;
        QString baseName;
        QString fileName;
        QUrl url;
        bool reread = false; // changed while it was read before
        struct Read
        {
            Result<QSize> size;
            PictureReadStamp stamp;
        };
        std::optional<Read> read; // none while its file is being read
    };

    QStringList m_importQueue; // names still to import, taken from the end
    QList<Taken> m_taken;      // in the order taken
    quint64 m_lastTaken = 0;
    int m_importsRunning = 0;  // taken, their read or thumbnail not answered yet
    bool m_importTurnQueued = false;
    bool m_stopped = false;
    QHash<QString, Settling> m_settling; // names still being written, by name
    QHash<QString, quint64> m_refreshes; // the newest size read of a picture of the library, by name
    quint64 m_lastRefresh = 0;
};
