/*
 * Keeps one set of busy photo ids per owner, shared by every card over it.
 */
#include "PhotoCardStates.h"

PhotoCardStates::PhotoCardStates(QObject *owner)
    : QObject(owner)
{
}

PhotoCardStates *PhotoCardStates::of(QObject *owner)
{
    if (auto *kept = owner->findChild<PhotoCardStates *>(QString(), Qt::FindDirectChildrenOnly))
        return kept;
    return new PhotoCardStates(owner);
}

void PhotoCardStates::setBusy(const QString &photoId, bool busy)
{
    // An unchanged state emits nothing.
    if (busy == isBusy(photoId))
        return;
    if (busy)
        m_busy.insert(photoId);
    else
        m_busy.remove(photoId);
    emit busyChanged(photoId);
}
