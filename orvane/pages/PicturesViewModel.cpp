#include "PicturesViewModel.h"

#include "PagesServices.h"
#include "Preferences.h"

#include <QUrl>

PicturesViewModel::PicturesViewModel(QObject *parent)
    : QObject(parent)
{
}

bool PicturesViewModel::openFolder()
{
    const QString folder = Preferences::shared()->desktopImageDirectory();
    if (folder.isEmpty())
        return false;
    return PagesServices::shared()->openUrl(QUrl::fromLocalFile(folder));
}
