/*
 * Keeps one registry instance through Shared and hands that same instance to QML, creating feeds
 * lazily per list id. The registry and each feed are marked as C++-owned, so the JS engine does
 * not take ownership of them.
 */
#include "PhotosManagers.h"

#include "Shared.h"

#include <QJSEngine>

PhotosManagers *PhotosManagers::shared()
{
    return Shared<PhotosManagers>::instance([] { return std::unique_ptr<PhotosManagers>(new PhotosManagers); });
}

PhotosManagers *PhotosManagers::create(QQmlEngine *, QJSEngine *)
{
    PhotosManagers *m = shared();
    QJSEngine::setObjectOwnership(m, QJSEngine::CppOwnership);
    return m;
}

PhotosManager *PhotosManagers::manager(const QString &listId)
{
    // operator[] inserts a null entry for a new id. It is then filled in through the reference.
    PhotosManager *&feed = m_managers[listId];
    if (!feed) {
        feed = new PhotosManager(listId, this);
        QJSEngine::setObjectOwnership(feed, QJSEngine::CppOwnership);
    }
    return feed;
}
