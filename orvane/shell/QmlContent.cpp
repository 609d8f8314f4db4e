#include "QmlContent.h"

#include "Logging.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

namespace QmlContent {

bool load(QQuickView *view, const QByteArray &source)
{
    // Our modules are static: their qmldir and QML files live in the resources, under
    // ":/<module path>", which Qt 6.4 does not search by itself. Adding a path twice is harmless.
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    auto *component = new QQmlComponent(view->engine(), view);
    component->setData(source, QUrl());
    QObject *item = component->create(view->rootContext());
    if (!item) {
        qCWarning(lcShell).noquote() << "a view's content did not load:" << component->errorString();
        delete component;
        return false;
    }
    view->setContent(QUrl(), component, item);
    return true;
}

} // namespace QmlContent
