#pragma once

#include "Result.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// Downloads one update file into a new file of a folder. Only status 200 with exactly the
// announced number of bytes counts; a longer answer is cut off at once. A file announced longer
// than `maximumBytes`, or longer than the folder has room for, is not asked for at all. A failed
// download leaves no file behind.
class UpdateDownloader : public QObject
{
    Q_OBJECT
public:
    // However long the feed says an update is.
    static constexpr qint64 maximumBytes = qint64(512) << 20;

    // Whether a file of `length` bytes may be downloaded into a folder with `available` free bytes.
    static Result<void> checkRoom(qint64 length, qint64 available);

    explicit UpdateDownloader(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~UpdateDownloader() override;

    void start(const QUrl &url, qint64 expectedLength, const QString &directory);
    // Stops the download and removes its file; `finished` is not emitted.
    void abort();

signals:
    void progress(qint64 received, qint64 total);
    // Exactly once per started download: the file's path, or an empty path and the reason.
    void finished(const QString &path, const QString &error);

private:
    void onReadyRead();
    void onFinished();
    void fail(const QString &error);

    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QFile> m_file;
    qint64 m_expected = 0;
    qint64 m_received = 0;
};
