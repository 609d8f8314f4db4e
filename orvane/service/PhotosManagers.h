#pragma once

#include "PhotosManager.h"

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The one registry of feeds: one PhotosManager per list identifier, made on first use and kept
// for the life of the process (a list that disappears keeps its feed). GUI thread only.
class PhotosManagers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static PhotosManagers *shared();
    static PhotosManagers *create(QQmlEngine *, QJSEngine *);

    const QHash<QString, PhotosManager *> &managers() const { return m_managers; }
    // The feed of `listId`, made (empty) on its first use.
    Q_INVOKABLE PhotosManager *manager(const QString &listId);

private:
    // Private: QML must take the shared registry through create(), not build one of its own.
    PhotosManagers() = default;

    QHash<QString, PhotosManager *> m_managers;
};
