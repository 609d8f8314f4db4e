#include "PhotoListViewStates.h"

#include "PhotoListViewState.h"
#include "PhotosManagers.h"
#include "Shared.h"

PhotoListViewStates *PhotoListViewStates::shared()
{
    return Shared<PhotoListViewStates>::instance([] { return std::unique_ptr<PhotoListViewStates>(new PhotoListViewStates); });
}

PhotoListViewState *PhotoListViewStates::state(const QString &listId)
{
    PhotosManager *feed = PhotosManagers::shared()->manager(listId);
    PhotoListViewState *&state = m_states[listId];
    // A state follows one feed; a feed registry made anew (tests do) starts its pages afresh.
    if (state && state->feed() != feed) {
        delete state;
        state = nullptr;
    }
    if (!state)
        state = new PhotoListViewState(listId, feed, this);
    return state;
}
