/*
 * Forwards the header's buttons and tabs to routing and list selection, logging an analytics event
 * for each.
 */
#include "HeaderViewModel.h"

#include "Analytics.h"
#include "Clock.h"
#include "ListsManager.h"
#include "PhotosManagers.h"
#include "Router.h"

HeaderViewModel::HeaderViewModel(QObject *parent)
    : QObject(parent)
{
}

void HeaderViewModel::openPictures()
{
    Analytics::logEvent(QStringLiteral("open_pictures"));
    Router::shared()->navigate(Router::pictures());
}

void HeaderViewModel::openPreferences()
{
    Analytics::logEvent(QStringLiteral("toggle_settings"));
    Router::shared()->navigate(Router::preferences());
}

void HeaderViewModel::selectList(const QString &listId)
{
    ListsManager *lists = ListsManager::shared();
    // Re-selecting the current tab keeps the list and stamps its feed's refresh time to now; any
    // other tab switches lists. Both cases log list_change.
    if (lists->currentListId() == listId)
        PhotosManagers::shared()->manager(listId)->setLastRefreshAt(Clock::shared()->now());
    else
        lists->setCurrentListId(listId);
    Analytics::logEvent(QStringLiteral("list_change"), {{QStringLiteral("list_id"), listId}});
}
