pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Controls

// The banner's action button: its title, or else its symbol, on a grey capsule that dims while
// the pointer is over it. It has no action of its own; the banner attaches one.
Item {
    id: root

    property string title
    property string image
    property bool isHover: false

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 20

    HoverHandler {
        onHoveredChanged: root.isHover = hovered
    }

    Rectangle {
        objectName: "actionBackground"
        anchors.fill: parent
        radius: height / 2
        color: "#3e454b"
        opacity: root.isHover ? 0.7 : 1.0
    }

    Item {
        id: content
        anchors.centerIn: parent
        implicitWidth: root.title.length > 0 ? label.implicitWidth : (root.image.length > 0 ? 12 : 0)
        implicitHeight: root.title.length > 0 ? label.implicitHeight : (root.image.length > 0 ? 12 : 0)
        width: implicitWidth
        height: implicitHeight

        Text {
            id: label
            objectName: "actionTitle"
            visible: root.title.length > 0
            text: root.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 11
        }

        Icon {
            objectName: "actionImage"
            visible: root.title.length === 0 && root.image.length > 0
            name: root.image
            size: 12
        }
    }
}
