#include "ThumbnailProvider.h"

#include "ImageFileManager.h"
#include "ThumbnailCache.h"
#include "WebAddress.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QThreadStorage>

namespace {

// One downloader per loader thread, made the way the engine makes its own.
QNetworkAccessManager *threadNetwork(QQmlEngine *engine)
{
    static QThreadStorage<QNetworkAccessManager *> networks;
    if (!networks.hasLocalData()) {
        QQmlNetworkAccessManagerFactory *factory = engine ? engine->networkAccessManagerFactory() : nullptr;
        networks.setLocalData(factory ? factory->create(nullptr) : new QNetworkAccessManager);
    }
    return networks.localData();
}

class ThumbnailResponse final : public QQuickImageResponse
{
public:
    ThumbnailResponse(const QUrl &url, QNetworkAccessManager *network)
        : m_key(url.toString(QUrl::FullyEncoded))
    {
        if (!WebAddress::isWebAddress(url)) {
            fail(QStringLiteral("not a web address"));
            return;
        }
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        m_reply = network->get(request);
        connect(m_reply, &QNetworkReply::finished, this, &ThumbnailResponse::onFinished);
    }
    ~ThumbnailResponse() override
    {
        if (m_reply)
            m_reply->deleteLater();
    }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }
    void cancel() override
    {
        if (m_reply)
            m_reply->abort();
    }

private:
    void fail(const QString &error)
    {
        m_error = error;
        QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
    }
    void onFinished()
    {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            m_error = reply->errorString();
            emit finished();
            return;
        }
        QBuffer bytes;
        bytes.setData(reply->readAll());
        bytes.open(QIODevice::ReadOnly);
        // Through the engine's reader: a header declaring a huge picture is refused undecoded.
        m_image = ImageFileManager::readImage(&bytes, QSize(), &m_error);
        if (!m_image.isNull())
            ThumbnailCache::shared()->insert(m_key, m_image);
        emit finished();
    }

    QString m_key;
    QPointer<QNetworkReply> m_reply;
    QImage m_image;
    QString m_error;
};

} // namespace

ThumbnailProvider::ThumbnailProvider(QQmlEngine *engine)
    : m_engine(engine)
{
}

QQuickImageResponse *ThumbnailProvider::requestImageResponse(const QString &id, const QSize &)
{
    return new ThumbnailResponse(QUrl::fromEncoded(QByteArray::fromPercentEncoding(id.toLatin1())),
                                 threadNetwork(m_engine));
}
