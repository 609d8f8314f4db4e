import QtQuick
import QtQuick.Layouts

// Blurs its content (radius `blurRadius` in points, edges fading to transparent) while
// `showOverlay` holds, and takes all the space it is offered. The cards blur their picture with it
// while a set-as-desktop runs from them.
Item {
    id: root

    property bool showOverlay: false
    property real blurRadius: 1.0
    default property alias content: holder.data

    Layout.fillWidth: true
    Layout.fillHeight: true
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        objectName: "content"
        anchors.fill: parent
        // Blurring needs a shader; the software scene graph shows the content sharp instead of
        // hiding it.
        layer.enabled: root.showOverlay && root.blurRadius > 0 && GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: BlurEffect {
            radius: Math.ceil(root.blurRadius * 3)
            deviation: root.blurRadius
        }
    }
}
