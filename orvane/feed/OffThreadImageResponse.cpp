#include "OffThreadImageResponse.h"

#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include <deque>

// What the decode and the response share: the response, until it is cancelled or deleted, and
// the decode, until it starts.
struct OffThreadImageResponse::Link
{
    QMutex mutex;
    OffThreadImageResponse *response = nullptr;
    Decode decode;
};

// The decodes waiting for a thread of the pool, first asked first served. At most as many tasks
// as the pool has threads take from it, so that nothing else waits in the pool's own queue.
class OffThreadImageResponse::Queue
{
public:
    static Queue &shared()
    {
        static Queue queue;
        return queue;
    }

    // False when maximumWaiting decodes wait already.
    bool push(const std::shared_ptr<Link> &link)
    {
        QMutexLocker lock(&m_mutex);
        if (m_waiting.size() >= size_t(maximumWaiting))
            return false;
        m_waiting.push_back(link);
        if (m_takers < pool()->maxThreadCount()) {
            ++m_takers;
            pool()->start([this] {
                while (const std::shared_ptr<Link> next = take())
                    run(*next);
            });
        }
        return true;
    }

    void remove(const std::shared_ptr<Link> &link)
    {
        QMutexLocker lock(&m_mutex);
        std::erase(m_waiting, link);
    }

private:
    std::shared_ptr<Link> take()
    {
        QMutexLocker lock(&m_mutex);
        if (m_waiting.empty()) {
            --m_takers;
            return nullptr;
        }
        std::shared_ptr<Link> next = std::move(m_waiting.front());
        m_waiting.pop_front();
        return next;
    }

    static void run(Link &link)
    {
        Decode decode;
        {
            QMutexLocker lock(&link.mutex);
            if (!link.response)
                return;
            decode = std::move(link.decode);
        }
        QString error;
        QImage image = decode(&error);
        if (!image.isNull())
            error.clear();
        else if (error.isEmpty())
            error = QStringLiteral("the picture cannot be decoded");
        QMutexLocker lock(&link.mutex);
        if (OffThreadImageResponse *response = link.response)
            response->finishLater(std::move(image), std::move(error));
    }

    QMutex m_mutex;
    std::deque<std::shared_ptr<Link>> m_waiting;
    int m_takers = 0;
};

OffThreadImageResponse::~OffThreadImageResponse()
{
    letGo();
}

QQuickTextureFactory *OffThreadImageResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

void OffThreadImageResponse::cancel()
{
    letGo();
    fail(QStringLiteral("the picture is no longer wanted"));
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
    m_link->decode = std::move(decode);
    if (!Queue::shared().push(m_link)) {
        m_link.reset();
        fail(QStringLiteral("more than %1 pictures are waiting to be decoded").arg(maximumWaiting));
    }
}

void OffThreadImageResponse::fail(const QString &error)
{
    finishLater(QImage(), error);
}

void OffThreadImageResponse::finishLater(QImage image, QString error)
{
    // Posted to the response's thread; discarded with the response if it goes first.
    QMetaObject::invokeMethod(
        this,
        [this, image = std::move(image), error = std::move(error)] {
            if (m_finished)
                return;
            m_finished = true;
            m_image = image;
            m_error = error;
            emit finished();
        },
        Qt::QueuedConnection);
}

void OffThreadImageResponse::letGo()
{
    if (!m_link)
        return;
    Queue::shared().remove(m_link);
    QMutexLocker lock(&m_link->mutex);
    m_link->response = nullptr;
    m_link->decode = {};
}
