#pragma once

#include <QImage>
#include <QQuickImageResponse>
#include <QString>

#include <functional>
#include <memory>

class QThreadPool;

// An image response for the views whose picture is decoded on a pool of its own, not on the
// engine's image reader thread. That thread loads every image of the popover one after another:
// a HEIF picture waits there for its decoder process, up to the decode's deadline, and every other
// image would wait behind it. Here a slow decode holds one thread of the pool, and the pictures
// requested after it still load.
//
// What waits for a thread is bounded: at most maximumWaiting decodes (a request past them fails
// at once, with the reason), and a request the engine cancels or deletes before its decode starts
// leaves the queue then and is never decoded.
class OffThreadImageResponse : public QQuickImageResponse
{
public:
    // Decodes waiting for a thread of the pool, at most: several screens of the views' pictures,
    // so that only a flood of requests (each holding what it decodes) meets the bound.
    static constexpr int maximumWaiting = 256;

    ~OffThreadImageResponse() override;

    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override { return m_error; }
    // The picture is no longer wanted: a decode that has not started never starts, and the
    // response finishes at once (the engine lets a response go only once it has finished).
    void cancel() override;

    // The pool the decodes run on (as many threads as cores, at least two).
    static QThreadPool *pool();

protected:
    using Decode = std::function<QImage(QString *error)>;

    // Runs `decode` on the pool; the response then finishes on its own thread with the picture or
    // the error, unless it was cancelled or deleted meanwhile. Called once.
    void decodeOffThread(Decode decode);
    // Finishes now, on the response's thread, with `error` (queued, as a response may not finish
    // before it is handed to the engine).
    void fail(const QString &error);

private:
    struct Link;
    class Queue;

    // Finishes with the picture or the error, once (queued on the response's thread).
    void finishLater(QImage image, QString error);
    void letGo();

    std::shared_ptr<Link> m_link;
    QImage m_image;
    QString m_error;
    bool m_finished = false;
};
