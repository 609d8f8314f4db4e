#include "PictureDownload.h"

#include "Analytics.h"
#include "AnswerSizeCap.h"
#include "Clock.h"
#include "Dispatch.h"
#include "FileManager.h"
#include "ImageFileManager.h"
#include "Logging.h"
#include "OwnFileChanges.h"
#include "PictureFormats.h"
#include "Preferences.h"
#include "Scheduler.h"
#include "ServiceAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>

namespace {
// Enough to tell a picture from an error page without decoding 5K pixels.
const QSize checkSize(64, 64);

PictureDownload::Limits &currentLimits()
{
    static PictureDownload::Limits limits;
    return limits;
}
} // namespace

PictureDownload::Limits PictureDownload::limits()
{
    return currentLimits();
}

void PictureDownload::setLimits(const Limits &limits)
{
    currentLimits() = limits;
}

QByteArray PictureDownload::acceptHeader()
{
    return PictureFormats::hasAvifDecoder() ? QByteArrayLiteral("q=0.9,image/avif,image/webp,*/*")
                                            : QByteArrayLiteral("q=0.9,image/webp,*/*");
}

QPointer<PictureDownload> PictureDownload::start(QNetworkAccessManager *http, const QUrl &url,
                                                 const QString &destination, Progress progress, Completion completion,
                                                 Ownership ownership)
{
    QPointer<PictureDownload> download(
        new PictureDownload(url, destination, std::move(progress), std::move(completion), std::move(ownership)));
    download->setParent(http); // gone with the connection manager at the latest
    if (!ServiceAddress::isAcceptableFromService(url)) {
        Dispatch::main(download.data(), [download] {
            download->fail(QStringLiteral("the picture address is not https"), false);
        });
        return download;
    }
    if (const Result<void> prepared = download->prepare(); !prepared) {
        // Answered later, as every download is, so that callers can keep the handle first.
        Dispatch::main(download.data(), [download, why = prepared.error()] { download->fail(why, !*download->m_cancelled); });
        return download;
    }
    download->begin(http);
    return download;
}

void PictureDownload::startAll(QNetworkAccessManager *http, const QList<QUrl> &urls, const QStringList &destinations,
                               BatchCompletion completion, Ownership ownership)
{
    const qsizetype count = std::min(urls.size(), destinations.size());
    if (count == 0) {
        Dispatch::main(http, [completion] { completion({}); });
        return;
    }
    auto results = std::make_shared<QList<Result<QString>>>();
    for (qsizetype i = 0; i < count; ++i) {
        start(
            http, urls.at(i), destinations.at(i), {},
            [results, count, completion](const Result<QString> &file) {
                results->append(file);
                if (results->size() == count)
                    completion(*results);
            },
            ownership);
    }
}

void PictureDownload::logFailedDownload(const QUrl &source)
{
    Analytics::logEvent(QStringLiteral("img_fail_download"),
                        {{QStringLiteral("did"), Preferences::shared()->deviceId()},
                         {QStringLiteral("url"), Analytics::addressParam(source)}});
}

void PictureDownload::cancelAll(QNetworkAccessManager *http)
{
    for (PictureDownload *download : http->findChildren<PictureDownload *>(Qt::FindDirectChildrenOnly))
        download->cancel();
}

int PictureDownload::removeLeftovers(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    // The names prepare() gives: "." + the destination's name + "." + six characters + ".part".
    static const QRegularExpression temporaryName(QStringLiteral("^\\..+\\.[A-Za-z0-9]{6}\\.part$"));
    const QDir dir(folder);
    int removed = 0;
    for (const QString &name : dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden)) {
        if (!temporaryName.match(name).hasMatch())
            continue;
        OwnFileChanges::Scope own({dir.filePath(name)});
        if (QFile::remove(dir.filePath(name)))
            ++removed;
        else
            qCWarning(lcWallpaper).noquote() << "cannot remove the partial download" << dir.filePath(name);
    }
    return removed;
}

PictureDownload::PictureDownload(const QUrl &url, const QString &destination, Progress progress,
                                 Completion completion, Ownership ownership)
    : m_url(url)
    , m_destination(destination)
    , m_progress(std::move(progress))
    , m_completion(std::move(completion))
    , m_ownership(std::move(ownership))
    , m_cancelled(std::make_shared<std::atomic_bool>(false))
{
}

PictureDownload::~PictureDownload()
{
    dropTemporary();
}

// The partial file's name, written down as the program's own. A temporary file may have no name
// until it is asked for one: it is named then, on the GUI thread, before any event of it can be
// read.
QString PictureDownload::ownTemporary()
{
    const QString name = m_temporary->fileName();
    if (!m_temporaryIsOwn) {
        OwnFileChanges::begin(name);
        m_temporaryIsOwn = true;
    }
    return name;
}

// The partial file goes (one that never had a name leaves no trace).
void PictureDownload::dropTemporary()
{
    if (!m_temporary)
        return;
    const QString temporary = m_temporaryIsOwn ? m_temporary->fileName() : QString();
    m_temporary.reset();
    if (m_temporaryIsOwn)
        OwnFileChanges::done(temporary);
}

Result<void> PictureDownload::prepare()
{
    const QFileInfo destination(m_destination);
    m_replaces = destination.exists() || destination.isSymLink();
    FileError made;
    if (!destination.isAbsolute() || !FileManager::createDirectoryIfNeeded(destination.absolutePath(), true, &made))
        return Failure{QStringLiteral("cannot make the folder of %1: %2").arg(m_destination, made.message)};
    // A hidden name with an extension that is no picture's, so the folder watch passes it by.
    m_temporary = std::make_unique<QTemporaryFile>(
        QDir(destination.absolutePath()).filePath(u'.' + destination.fileName() + QStringLiteral(".XXXXXX.part")));
    if (!m_temporary->open())
        return Failure{m_temporary->errorString()};
    if (m_temporary->exists())
        ownTemporary(); // it has a name already
    return {};
}

void PictureDownload::begin(QNetworkAccessManager *http)
{
    QNetworkRequest request(m_url);
    request.setRawHeader("Accept", acceptHeader());
    m_reply = http->get(request);
    m_reply->setParent(this);
    AnswerSizeCap::watch(m_reply, limits().maximumBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &PictureDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (m_progress && !m_done && m_stopped.isEmpty() && !AnswerSizeCap::exceeded(m_reply))
            m_progress(received, total);
    });
    connect(m_reply, &QNetworkReply::finished, this, &PictureDownload::onFinished);
    m_lastBytesAtMs = m_beganAtMs = Clock::shared()->nowMs();
    m_stallCheck = std::make_unique<SchedulerTimer>();
    connect(m_stallCheck.get(), &SchedulerTimer::timeout, this, &PictureDownload::checkForStall);
    m_stallCheck->start(std::min(limits().stallTimeoutMs, limits().overallTimeoutMs), false);
}

void PictureDownload::onReadyRead()
{
    if (!m_stopped.isEmpty() || AnswerSizeCap::exceeded(m_reply) || !m_reply->isOpen())
        return; // cut off: the rest is not wanted
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    m_lastBytesAtMs = Clock::shared()->nowMs();
    m_received += chunk.size();
    AnswerSizeCap::taken(m_reply, chunk.size());
    if (!m_writeFailed && m_temporary->write(chunk) != chunk.size()) {
        m_writeFailed = true;
        m_reply->abort();
    }
}

// Runs when the stall time has passed since the download began or the check was last armed: the
// download stops when no byte came for that long or its overall time is up, else the check waits
// for whichever comes first. A trickle of bytes keeps it from stalling, not from ending.
void PictureDownload::checkForStall()
{
    if (m_done || !m_reply || !m_reply->isRunning())
        return;
    const qint64 timeout = limits().stallTimeoutMs;
    const qint64 overall = limits().overallTimeoutMs;
    const qint64 now = Clock::shared()->nowMs();
    const qint64 idle = now - m_lastBytesAtMs;
    const qint64 age = now - m_beganAtMs;
    if (age >= overall || age < 0)
        stop(QStringLiteral("not complete after %1 s").arg(overall / 1000));
    else if (idle >= timeout || idle < 0)
        stop(QStringLiteral("no bytes came for %1 s").arg(timeout / 1000));
    else
        m_stallCheck->start(std::min(timeout - idle, overall - age), false);
}

// Cuts a stalled answer short; onFinished reports why.
void PictureDownload::stop(const QString &why)
{
    if (m_done || !m_stopped.isEmpty())
        return;
    m_stopped = why;
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void PictureDownload::cancel()
{
    if (m_done)
        return;
    *m_cancelled = true;
    if (m_reply && m_reply->isRunning())
        m_reply->abort(); // answers through onFinished
}

void PictureDownload::onFinished()
{
    if (m_done)
        return;
    m_stallCheck.reset();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (*m_cancelled) {
        qCDebug(lcWallpaper) << "download cancelled:" << m_url;
        fail({}, false);
    } else if (!m_stopped.isEmpty()) {
        fail(m_stopped, true);
    } else if (AnswerSizeCap::exceeded(m_reply)) {
        fail(QStringLiteral("the answer is longer than a picture may be (%1 bytes)").arg(limits().maximumBytes), true);
    } else if (m_writeFailed) {
        fail(QStringLiteral("cannot store the download: ") + m_temporary->errorString(), true);
    } else if (status == 0 || (m_reply->error() != QNetworkReply::NoError && status == 200)) {
        fail(m_reply->errorString(), true);
    } else if (status != 200) {
        fail(QStringLiteral("HTTP status %1").arg(status), false);
    } else {
        onReadyRead();
        if (m_writeFailed || !m_temporary->flush())
            fail(QStringLiteral("cannot store the download: ") + m_temporary->errorString(), true);
        else
            check();
    }
}

// On a worker: the bytes must decode as a picture before they take the destination's place.
// The move itself is made on the GUI thread, in one step with telling who stored the file: the
// folder's import, also on the GUI thread, never finds the file in place before it is known as
// this download's. A move is one rename in the same folder.
// The answer finds the download by a guarded pointer, which is only read on the GUI thread.
void PictureDownload::check()
{
    const QString temporary = ownTemporary();
    m_temporary->close();
    m_temporary->setAutoRemove(false);
    m_temporary.reset();
    QPointer<PictureDownload> self(this);
    Dispatch::global([self, temporary, destination = m_destination, replaces = m_replaces, cancelled = m_cancelled,
                      ownership = m_ownership] {
        QString why;
        // The file's identity is kept by the move.
        const std::optional<FileIdentity> identity = FileIdentity::of(temporary);
        const bool isPicture = !ImageFileManager::readImage(temporary, checkSize, &why).isNull();
        if (!isPicture)
            why = QStringLiteral("the answer is not a picture (%1)").arg(why);
        Dispatch::main([self, temporary, destination, replaces, cancelled, ownership, identity, isPicture, why] {
            const StoreOutcome outcome = isPicture && !*cancelled ? store(temporary, destination, replaces)
                                                                  : StoreOutcome{false, false, false, why};
            if (!outcome.stored)
                QFile::remove(temporary);
            else if (identity && ownership.stored)
                ownership.stored(destination, *identity); // the file is in place even when nobody waits for it
            OwnFileChanges::done(temporary);
            // Two downloads of one picture (a set of a photo that the auto-change fetches too):
            // the one that comes second finds the first one's file, which is as good as its own.
            const bool samePicture = outcome.nameTaken && ownership.isSamePicture && ownership.isSamePicture(destination);
            if (!self)
                return;
            if (*cancelled)
                self->fail({}, false);
            else if (outcome.stored || samePicture)
                self->finish(destination);
            else
                self->fail(outcome.why, outcome.failed);
        });
    });
}

// Puts the checked download in the destination's place. Only a file that was there when the
// download began is replaced: a file that came meanwhile (the user's own, dropped into the
// folder) is not ours to replace.
PictureDownload::StoreOutcome PictureDownload::store(const QString &temporary, const QString &destination, bool replaces)
{
    OwnFileChanges::begin(destination);
    if (replaces) {
        std::error_code error;
        std::filesystem::rename(temporary.toStdString(), destination.toStdString(), error);
        if (error) {
            OwnFileChanges::abandon(destination);
            return {false, true, false, QStringLiteral("cannot store the download: ") + QString::fromStdString(error.message())};
        }
        OwnFileChanges::done(destination);
        return {true, false, false, {}};
    }
    FileError error;
    const bool moved = FileManager::moveWithoutReplacing(temporary, destination, &error);
    // A file that came under the name meanwhile is someone else's, and so are its events.
    moved ? OwnFileChanges::done(destination) : OwnFileChanges::abandon(destination);
    if (moved)
        return {true, false, false, {}};
    if (error.code == EEXIST)
        return {false, false, true, QStringLiteral("a file of that name came into the folder meanwhile; it stays")};
    return {false, true, false, QStringLiteral("cannot store the download: ") + error.message};
}

void PictureDownload::fail(const QString &why, bool logEvent)
{
    if (m_done)
        return;
    if (!why.isEmpty())
        qCWarning(lcWallpaper).noquote() << "download of" << m_url.toString() << "failed:" << why;
    if (logEvent)
        logFailedDownload(m_url);
    dropTemporary();
    finish(Failure{why.isEmpty() ? QStringLiteral("cancelled") : why});
}

void PictureDownload::finish(const Result<QString> &file)
{
    if (m_done)
        return;
    m_done = true;
    const Completion completion = std::move(m_completion);
    deleteLater();
    if (completion)
        completion(file);
}
