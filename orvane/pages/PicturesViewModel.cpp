/*
 * Keeps the pictures page's route-bound state and shows the preferred desktop-image folder in the
 * file manager, reporting whether it was handed over.
 */
#include "PicturesViewModel.h"

#include "ExternalOpener.h"
#include "Preferences.h"
#include "Router.h"

PicturesViewModel::PicturesViewModel(QObject *parent)
    : QObject(parent)
    , m_pageState(RoutedPageState::forPage(Router::pictures(), this))
{
}

bool PicturesViewModel::openFolder()
{
    return ExternalOpener::shared()->openFolder(Preferences::shared()->desktopImageDirectory());
}
