#include "WebEngineGraphics.h"

#include "Logging.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <memory>

// Exported by Qt GUI without a public declaration; the web engine itself sets the shared context
// the same way when it is initialised after the application object.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace WebEngineGraphics {

void chooseGraphicsApi()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

void prepare()
{
    if (qt_gl_global_share_context())
        return;
    // Owned for the life of the process, like the one Qt makes at start-up when asked to.
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        // A platform without OpenGL (offscreen) shows no web page either way.
        qCDebug(lcUi) << "no OpenGL context to share with web pages";
        return;
    }
    context->setParent(QCoreApplication::instance());
    qt_gl_set_global_share_context(context.release());
}

} // namespace WebEngineGraphics
