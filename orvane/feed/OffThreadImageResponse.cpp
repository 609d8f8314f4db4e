#include "OffThreadImageResponse.h"

#include <QMutex>
#include <QThread>
#include <QThreadPool>

// What the decode and the response share: the response, until it is deleted.
struct OffThreadImageResponse::Link
{
    QMutex mutex;
    OffThreadImageResponse *response = nullptr;
};

OffThreadImageResponse::~OffThreadImageResponse()
{
    if (m_link) {
        QMutexLocker lock(&m_link->mutex);
        m_link->response = nullptr;
    }
}

QQuickTextureFactory *OffThreadImageResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

QThreadPool *OffThreadImageResponse::pool()
{
    static QThreadPool decodes;
    static const bool sized = [] {
        decodes.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(sized);
    return &decodes;
}

void OffThreadImageResponse::decodeOffThread(Decode decode)
{
    m_link = std::make_shared<Link>();
    m_link->response = this;
    pool()->start([link = m_link, decode = std::move(decode)] {
        QString error;
        QImage image = decode(&error);
        QMutexLocker lock(&link->mutex);
        if (OffThreadImageResponse *response = link->response) {
            // Posted to the response's thread; discarded with the response if it goes first.
            QMetaObject::invokeMethod(
                response,
                [response, image = std::move(image), error] {
                    response->m_image = image;
                    response->m_error = !image.isNull()  ? QString()
                                        : error.isEmpty() ? QStringLiteral("the picture cannot be decoded")
                                                          : error;
                    emit response->finished();
                },
                Qt::QueuedConnection);
        }
    });
}

void OffThreadImageResponse::fail(const QString &error)
{
    m_error = error;
    QMetaObject::invokeMethod(this, &QQuickImageResponse::finished, Qt::QueuedConnection);
}
