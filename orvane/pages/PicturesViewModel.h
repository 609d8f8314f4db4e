#pragma once

#include "RoutedPageState.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The picture library page: what it shows beyond the library (how far it is scrolled, its cards'
// busy looks) is kept for as long as its route stays open; the header's folder button shows the
// picture folder in the file manager.
class PicturesViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RoutedPageState *pageState READ pageState CONSTANT)

public:
    explicit PicturesViewModel(QObject *parent = nullptr);

    RoutedPageState *pageState() const { return m_pageState; }

    // Shows the folder of "preferences.desktopImageDirectory"; without one it does nothing.
    // Whether a folder was handed to the file manager.
    Q_INVOKABLE bool openFolder();

private:
    RoutedPageState *m_pageState;
};
