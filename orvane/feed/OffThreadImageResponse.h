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
class OffThreadImageResponse : public QQuickImageResponse
{
public:
    ~OffThreadImageResponse() override;

    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override { return m_error; }

    // The pool the decodes run on (as many threads as cores, at least two).
    static QThreadPool *pool();

protected:
    using Decode = std::function<QImage(QString *error)>;

    // Runs `decode` on the pool; the response then finishes on its own thread with the picture or
    // the error, unless it was deleted meanwhile. Called once.
    void decodeOffThread(Decode decode);
    // Finishes now, on the response's thread, with `error` (queued, as a response may not finish
    // before it is handed to the engine).
    void fail(const QString &error);

private:
    struct Link;

    std::shared_ptr<Link> m_link;
    QImage m_image;
    QString m_error;
};
