#include "ImageNetworkFactory.h"

#include "AnswerSizeCap.h"
#include "AppPaths.h"
#include "ImageCacheAge.h"
#include "PictureDownload.h"
#include "ServiceAddress.h"

#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// The answer to a request for an address the service may not hand out: an error, given from the
// event loop as a network answer would be.
class RefusedReply final : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        open(QIODevice::ReadOnly);
        setError(QNetworkReply::ContentAccessDenied, QStringLiteral("only https addresses of the service are loaded"));
        setFinished(true);
        QMetaObject::invokeMethod(this, [this] {
            emit errorOccurred(QNetworkReply::ContentAccessDenied);
            emit finished();
        }, Qt::QueuedConnection);
    }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

// Adds the two headers to every request it makes; headers the request already carries stay.
// Answers are bounded as picture downloads are: by size, and by time without a byte. Only
// addresses the service may hand out are asked for (https, or plain http on the base address the
// user set): the views load nothing else from the network.
class ImageNetworkAccessManager final : public QNetworkAccessManager
{
public:
    ImageNetworkAccessManager(QByteArray accept, QObject *parent)
        : QNetworkAccessManager(parent)
        , m_accept(std::move(accept))
    {
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original, QIODevice *data) override
    {
        if (!ServiceAddress::isAcceptableFromService(original.url()))
            return new RefusedReply(op, original, this);
        QNetworkRequest request(original);
        if (!request.hasRawHeader("User-Agent"))
            request.setRawHeader("User-Agent", ImageNetworkFactory::userAgent());
        if (!request.hasRawHeader("Accept"))
            request.setRawHeader("Accept", m_accept);
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        AnswerSizeCap::watch(reply, AnswerSizeCap::viewImageBytes);
        return reply;
    }

private:
    QByteArray m_accept;
};

} // namespace

ImageNetworkFactory::ImageNetworkFactory(const QString &cacheDirectory)
    : m_cacheDirectory(cacheDirectory)
{
    ImageCacheAge::removeExpiredLater(m_cacheDirectory); // at the program's start
}

QString ImageNetworkFactory::defaultCacheDirectory()
{
    return AppPaths::cacheDir() + u"/images";
}

QByteArray ImageNetworkFactory::userAgent()
{
    return QByteArrayLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/103.0.0.0 Safari/537.36");
}

QByteArray ImageNetworkFactory::acceptHeader(bool avifDecoder)
{
    return avifDecoder ? QByteArrayLiteral("q=0.9,image/avif,image/webp,*/*") : QByteArrayLiteral("q=0.9,image/webp,*/*");
}

bool ImageNetworkFactory::hasAvifDecoder()
{
    return QImageReader::supportedImageFormats().contains("avif");
}

QNetworkAccessManager *ImageNetworkFactory::create(QObject *parent)
{
    // Asked at the first image, not at start-up: the answer loads every image-format plugin.
    std::call_once(m_acceptOnce, [this] { m_accept = acceptHeader(hasAvifDecoder()); });
    auto *manager = new ImageNetworkAccessManager(m_accept, parent);
    manager->setTransferTimeout(int(PictureDownload::Limits().stallTimeoutMs));
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_cacheDirectory);
    cache->setMaximumCacheSize(diskCacheBytes);
    manager->setCache(cache);
    ImageCacheAge::removeExpiredLater(m_cacheDirectory); // and whenever a view engine opens the cache
    return manager;
}
