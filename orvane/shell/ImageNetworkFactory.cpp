#include "ImageNetworkFactory.h"

#include "AnswerSizeCap.h"
#include "AppPaths.h"
#include "ImageCacheAge.h"
#include "PictureDownload.h"

#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Adds the two headers to every request it makes; headers the request already carries stay.
// Answers are bounded as picture downloads are: by size, and by time without a byte.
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
