#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class PhotoListViewState;

// The view states of the photo list pages, one per list id, made on first use and kept for the
// life of the process like the feeds they follow, so that they outlive the popover's content.
// GUI thread only.
class PhotoListViewStates : public QObject
{
    Q_OBJECT

public:
    static PhotoListViewStates *shared();

    // The state of the page of `listId`, over that list's feed (made on first use).
    PhotoListViewState *state(const QString &listId);

private:
    PhotoListViewStates() = default;

    QHash<QString, PhotoListViewState *> m_states;
};
