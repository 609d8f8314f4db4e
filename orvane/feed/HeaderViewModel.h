#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The header's actions: its two buttons open the picture library and the settings over the home
// page, and a tab makes its list current or, when it is current already, sends its feed back to
// the top (by stamping the feed's refresh time). Each logs its event. GUI thread only.
class HeaderViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit HeaderViewModel(QObject *parent = nullptr);

    // "open_pictures", then the route "Pictures".
    Q_INVOKABLE void openPictures();
    // "toggle_settings", then the route "Preferences".
    Q_INVOKABLE void openPreferences();
    // The tab of `listId`: the current list's feed gets `lastRefreshAt` now (the feed is made
    // when the list has none, as for a web list); another list becomes current. Then
    // "list_change" with "list_id".
    Q_INVOKABLE void selectList(const QString &listId);
};
