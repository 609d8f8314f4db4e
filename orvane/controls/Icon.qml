import QtQuick
import Orvane.Controls

// One icon of the Icons table in a square frame of `size`, its ink in `color`, its strokes bold
// when `bold` holds. An unknown name draws nothing and keeps the frame.
Item {
    id: root

    property string name
    property real size: 16
    property color color: Theme.text
    property bool bold: false

    implicitWidth: size
    implicitHeight: size

    IconImage {
        anchors.fill: parent
        name: root.name
        color: root.color
        bold: root.bold
    }
}
