#pragma once

#include "AnswerSizeCap.h"
#include "FileIdentity.h"
#include "Result.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;
class SchedulerTimer;

// One picture download into a file. The bytes go to a temporary file beside the destination and
// replace the destination only when the answer has status 200 and the bytes decode as a picture
// (checked on a worker thread); any failure leaves a file that was there untouched. Only a file
// that was there when the download began is replaced: one that appears meanwhile stays, and the
// download fails, unless its owner knows that file as the same picture (another download of the
// same photo stored it first): that file is then the result. Missing folders on the way are made. Transport and storage failures log "img_fail_download"; a cancel,
// another status or bytes that are no picture do not. The completion runs exactly once, on the
// GUI thread, with the saved file or why there is none; the download then deletes itself.
// Bounded: an answer that sends no bytes for `stallTimeoutMs`, that is not complete within
// `overallTimeoutMs` (both counted on the shared clock and scheduler) or grows past
// `maximumBytes` fails like a transport failure, and its partial file goes.
// Only addresses the service may hand out are asked for: https, or plain http only on the base
// address the user set (ServiceAddress); any other fails at once, without an analytics event.
class PictureDownload : public QObject
{
    Q_OBJECT
public:
    using Progress = std::function<void(qint64 received, qint64 total)>; // total -1 when unknown
    using Completion = std::function<void(const Result<QString> &file)>;
    // Whose the downloaded files are: told of each file a download stores, and asked about a file
    // that took the destination's name while the download ran. Both on the GUI thread.
    struct Ownership
    {
        // Told in the step that moved the file into place and before the completion, of that file
        // and what identified it just before the move (so it is the file this download wrote,
        // whatever comes later under its name): nothing on the GUI thread sees the file in place
        // before this is told.
        std::function<void(const QString &file, const FileIdentity &identity)> stored;
        // Whether the file that came under this name meanwhile is the picture this download
        // fetches, stored by another download of it: the download then ends with that file.
        std::function<bool(const QString &file)> isSamePicture;
    };

    struct Limits
    {
        qint64 maximumBytes = AnswerSizeCap::pictureBytes;
        qint64 stallTimeoutMs = 30'000;
        qint64 overallTimeoutMs = 300'000;
    };
    static Limits limits();
    // For tests, which cannot afford to send a quarter of a gigabyte (GUI thread).
    static void setLimits(const Limits &limits);

    // The "Accept" header of picture downloads (the same as image loading in the views).
    static QByteArray acceptHeader();

    // Starts a GET of `url` through `http` (GUI thread). The download lives until it has answered.
    static QPointer<PictureDownload> start(QNetworkAccessManager *http, const QUrl &url, const QString &destination,
                                           Progress progress, Completion completion, Ownership ownership = {});

    // Downloads every address to the destination at the same position, all at once, without
    // progress; one completion with the results in the order the answers came (GUI thread).
    using BatchCompletion = std::function<void(const QList<Result<QString>> &files)>;
    static void startAll(QNetworkAccessManager *http, const QList<QUrl> &urls, const QStringList &destinations,
                         BatchCompletion completion, Ownership ownership = {});

    // Logs "img_fail_download" for a picture that could not be fetched from `source`. A local
    // file's path is never sent: such an address goes out as its scheme alone.
    static void logFailedDownload(const QUrl &source);

    // Cancels every download running through `http`: none of them stores its file after this.
    static void cancelAll(QNetworkAccessManager *http);

    // Removes the temporary files that downloads of an earlier run left in `folder` when that run
    // was killed mid-download. Only before any download of this run has started: it cannot tell
    // a running download's file from a left one. The number of files removed.
    static int removeLeftovers(const QString &folder);

    ~PictureDownload() override;

    // Aborts the download: the completion receives a failure (no analytics event).
    void cancel();

    // The bytes of the answer's body taken so far.
    qint64 received() const { return m_received; }

private:
    PictureDownload(const QUrl &url, const QString &destination, Progress progress, Completion completion,
                    Ownership ownership);
    Result<void> prepare();
    void begin(QNetworkAccessManager *http);
    void onReadyRead();
    void onFinished();
    void checkForStall();
    void stop(const QString &why);
    void check();
    struct StoreOutcome
    {
        bool stored = false;
        bool failed = false;    // a storage failure, not a file that came meanwhile
        bool nameTaken = false; // a file came under the destination's name meanwhile
        QString why;
    };
    static StoreOutcome store(const QString &temporary, const QString &destination, bool replaces);
    void fail(const QString &why, bool logEvent);
    QString ownTemporary();
    void dropTemporary();
    void finish(const Result<QString> &file);

    QUrl m_url;
    QString m_destination;
    Progress m_progress;
    Completion m_completion;
    Ownership m_ownership;
    QNetworkReply *m_reply = nullptr;
    std::unique_ptr<QTemporaryFile> m_temporary;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    std::unique_ptr<SchedulerTimer> m_stallCheck;
    qint64 m_lastBytesAtMs = 0;
    qint64 m_beganAtMs = 0;
    qint64 m_received = 0;
    QString m_stopped; // why a stalled download was cut short
    bool m_replaces = false; // the destination was there when the download began
    bool m_temporaryIsOwn = false; // its name is written down as the program's own change
    bool m_writeFailed = false;
    bool m_done = false;
};
