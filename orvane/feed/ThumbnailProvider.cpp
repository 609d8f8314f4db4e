#include "ThumbnailProvider.h"

#include "ImageFileManager.h"
#include "OffThreadImageResponse.h"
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
    // Each loader thread gets its own manager, created on that thread's first request, because a
    // network manager is used from the thread it lives in.
    static QThreadStorage<QNetworkAccessManager *> networks;
    if (!networks.hasLocalData()) {
        QQmlNetworkAccessManagerFactory *factory = engine ? engine->networkAccessManagerFactory() : nullptr;
        // Falls back to a plain manager when there is no engine or the engine has no factory.
        networks.setLocalData(factory ? factory->create(nullptr) : new QNetworkAccessManager);
    }
    return networks.localData();
}

class ThumbnailResponse final : public OffThreadImageResponse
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
        // A cached copy may answer before the network is tried.
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
        m_reply = network->get(request);
        connect(m_reply, &QNetworkReply::finished, this, &ThumbnailResponse::onFinished);
    }
    ~ThumbnailResponse() override
    {
        // m_reply is a guarded pointer, so a reply that is already gone is skipped.
        if (m_reply)
            m_reply->deleteLater();
    }

    void cancel() override
    {
        // Aborting stops the download before the base class marks the response cancelled.
        if (m_reply)
            m_reply->abort();
        OffThreadImageResponse::cancel();
    }

private:
    void onFinished()
    {
        QNetworkReply *reply = m_reply;
        // The pointer is cleared first so the destructor and cancel no longer touch this reply.
        // deleteLater keeps the reply readable for the rest of this call.
        m_reply = nullptr;
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only a 200 response is decoded. A 404, or a reply carrying no status (which reads as 0),
        // fails with the reply's error text.
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            fail(reply->errorString());
            return;
        }
        // Through the engine's reader: a header declaring a huge picture is refused undecoded.
        decodeOffThread([key = m_key, bytes = reply->readAll()](QString *error) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            // An empty QSize asks for the full size. Only non-null images are cached, so a failed
            // decode is tried again on the next request.
            const QImage image = ImageFileManager::readImage(&buffer, QSize(), error);
            if (!image.isNull())
                ThumbnailCache::shared()->insert(key, image);
            return image;
        });
    }

    QString m_key;
    QPointer<QNetworkReply> m_reply;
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
