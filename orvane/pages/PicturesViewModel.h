#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The picture library page's header: the folder button shows the picture folder in the file
// manager.
class PicturesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PicturesViewModel(QObject *parent = nullptr);

    // Shows the folder of "preferences.desktopImageDirectory"; without one it does nothing.
    // Whether a folder was handed to the file manager.
    Q_INVOKABLE bool openFolder();
};
