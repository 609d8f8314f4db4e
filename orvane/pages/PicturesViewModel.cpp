#include "PicturesViewModel.h"

#include "ExternalOpener.h"
#include "Preferences.h"

PicturesViewModel::PicturesViewModel(QObject *parent)
    : QObject(parent)
{
}

bool PicturesViewModel::openFolder()
{
    return ExternalOpener::shared()->openFolder(Preferences::shared()->desktopImageDirectory());
}
