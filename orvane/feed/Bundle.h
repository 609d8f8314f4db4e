#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The pictures and animations that views name ("MainHeaderBackground", "3loading"), built into
// the program. Icons and template images go through Icons instead.
class Bundle : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Bundle *shared();
    static Bundle *create(QQmlEngine *, QJSEngine *);

    // The resource path of a named picture or animation, null when the program has none.
    static QString imagePath(const QString &name);
    static QString animationPath(const QString &name);

    // The same as addresses for views; empty when unknown.
    Q_INVOKABLE static QUrl image(const QString &name);
    Q_INVOKABLE static QUrl animation(const QString &name);

private:
    Bundle() = default;
};
