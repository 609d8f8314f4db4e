/*
 * Maps names the views use to built-in resource paths and turns them into "qrc" URLs; one shared
 * instance serves both C++ and QML, with the JavaScript engine told not to own it.
 */
#include "Bundle.h"

#include "Shared.h"

#include <QHash>
#include <QJSEngine>

namespace {

// The pictures and animations the views name, and where the program keeps them.
const QHash<QString, QString> &images()
{
    static const QHash<QString, QString> t = {
        {QStringLiteral("MainHeaderBackground"), QStringLiteral(":/images/MainHeaderBackground.svg")},
    };
    return t;
}

const QHash<QString, QString> &animations()
{
    static const QHash<QString, QString> t = {
        {QStringLiteral("3loading"), QStringLiteral(":/animations/3loading.json")},
    };
    return t;
}

QUrl toUrl(const QString &path)
{
    // A name missing from the table gives a null string, hence an empty URL; otherwise
    // ":/images/x.svg" becomes "qrc:/images/x.svg".
    return path.isNull() ? QUrl() : QUrl(u"qrc" + path);
}

} // namespace

Bundle *Bundle::shared()
{
    return Shared<Bundle>::instance([] { return std::unique_ptr<Bundle>(new Bundle); });
}

Bundle *Bundle::create(QQmlEngine *, QJSEngine *)
{
    Bundle *b = shared();
    // Keeps QML from deleting the shared instance when its engine goes away.
    QJSEngine::setObjectOwnership(b, QJSEngine::CppOwnership);
    return b;
}

QString Bundle::imagePath(const QString &name)
{
    return images().value(name);
}

QString Bundle::animationPath(const QString &name)
{
    return animations().value(name);
}

QUrl Bundle::image(const QString &name)
{
    return toUrl(imagePath(name));
}

QUrl Bundle::animation(const QString &name)
{
    return toUrl(animationPath(name));
}
