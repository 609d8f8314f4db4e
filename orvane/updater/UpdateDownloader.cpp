/*
 * Streams one update file into a fresh file in a folder. start checks the announced size and the
 * free room, creates the file and sends the request. onReadyRead appends each chunk and counts it
 * against the announced length. onFinished accepts only status 200 with exactly that count. fail
 * and abort share one cleanup, so a download ends either with a complete closed file or with no
 * file at all. A null m_reply means no download is running.
 */
#include "UpdateDownloader.h"

#include "UpdateRequest.h"

#include <QDir>
#include <QNetworkReply>
#include <QStorageInfo>
#include <QTemporaryFile>

UpdateDownloader::UpdateDownloader(QNetworkAccessManager *network, QObject *parent)
    : QObject(parent)
    , m_network(network)
{
}

UpdateDownloader::~UpdateDownloader()
{
    abort();
}

Result<void> UpdateDownloader::checkRoom(qint64 length, qint64 available)
{
    // Refuses zero or negative lengths, and anything over 512 MiB. For example, an announced 600
    // MiB is refused before any request is made.
    if (length <= 0 || length > maximumBytes)
        return Failure{QStringLiteral("the feed announces %1 bytes; an update is at most %2").arg(length).arg(maximumBytes)};
    if (available < length)
        return Failure{QStringLiteral("not enough free space for the update (%1 bytes needed, %2 free)").arg(length).arg(available)};
    return {};
}

void UpdateDownloader::start(const QUrl &url, qint64 expectedLength, const QString &directory)
{
    // Drops any earlier download and its file before the members are reused.
    abort();
    m_expected = expectedLength;
    m_received = 0;
    QDir().mkpath(directory);
    if (const Result<void> room = checkRoom(expectedLength, QStorageInfo(directory).bytesAvailable()); !room) {
        emit finished(QString(), room.error());
        return;
    }
    // QTemporaryFile is used only to pick a unique name. With auto-remove off, the file outlives
    // it and is reopened as a plain QFile that m_file owns.
    QTemporaryFile temp(directory + QStringLiteral("/download-XXXXXX"));
    if (!temp.open()) {
        emit finished(QString(), QStringLiteral("cannot create a file in the download folder"));
        return;
    }
    temp.setAutoRemove(false);
    m_file = std::make_unique<QFile>(temp.fileName());
    temp.close();
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The file left by the temporary object is removed, so a failed start leaves nothing
        // behind.
        QFile::remove(m_file->fileName());
        m_file.reset();
        emit finished(QString(), QStringLiteral("cannot write in the download folder"));
        return;
    }
    m_reply = UpdateRequest::get(m_network, url);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateDownloader::onFinished);
}

void UpdateDownloader::abort()
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // Disconnected before abort(), so the reply's own finished signal reaches no slot here and
        // finished is not emitted.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->close();
        m_file->remove();
        m_file.reset();
    }
}

void UpdateDownloader::onReadyRead()
{
    if (!m_reply || !m_file)
        return;
    const QByteArray chunk = m_reply->readAll();
    m_received += chunk.size();
    // Checked before writing, so no byte past the announced length reaches the file. With 1000
    // announced, a chunk that brings the total to 1001 fails the download.
    if (m_received > m_expected) {
        fail(QStringLiteral("the server sent more than the announced length"));
        return;
    }
    if (m_file->write(chunk) != chunk.size()) {
        fail(QStringLiteral("cannot write the download: %1").arg(m_file->errorString()));
        return;
    }
    emit progress(m_received, m_expected);
}

void UpdateDownloader::onFinished()
{
    if (!m_reply)
        return;
    // Collects what arrived since the last readyRead. That read can fail and clear m_reply.
    onReadyRead();
    if (!m_reply)
        return; // failed while reading the rest
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Deletion is deferred, so the reply can still be read for the rest of this slot.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        fail(QStringLiteral("download failed (HTTP %1): %2").arg(status).arg(reply->errorString()));
        return;
    }
    // A 200 answer with fewer bytes than announced still fails.
    if (m_received != m_expected) {
        fail(QStringLiteral("the download is shorter than the announced length"));
        return;
    }
    if (!m_file->flush()) {
        fail(QStringLiteral("cannot write the download"));
        return;
    }
    m_file->close();
    const QString path = m_file->fileName();
    m_file.reset();
    emit finished(path, QString());
}

void UpdateDownloader::fail(const QString &error)
{
    // The partial file is removed before finished reports the reason.
    abort();
    emit finished(QString(), error);
}
