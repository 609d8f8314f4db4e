import QtQuick
import Orvane.Controls
import Orvane.Feed

// Stands for a page that is not built yet (its name shown small in the middle), so that the
// popover's structure can be put together and tested first. Each page replaces its placeholder.
Rectangle {
    property string title

    color: Theme.background

    Text {
        anchors.centerIn: parent
        text: parent.title
        color: Theme.gray
        font.pixelSize: Theme.captionSize
    }
}
