/*
 * Builds the launch window on the shared QML engine and loads its QML content; equal minimum and
 * maximum sizes keep it at 666x480.
 */
#include "LaunchWindow.h"

#include "QmlContent.h"

LaunchWindow::LaunchWindow(QQmlEngine *engine)
    : QQuickView(engine, nullptr)
{
    setObjectName(QStringLiteral("launchWindow"));
    setTitle(QStringLiteral("Orvane"));
    setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setResizeMode(QQuickView::SizeRootObjectToView);
    resize(contentSize);
    setMinimumSize(contentSize);
    setMaximumSize(contentSize);
    QmlContent::load(this, QmlContent::launchWindow);
}
