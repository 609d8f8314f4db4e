import QtQuick
import Orvane.Controls
import Orvane.Feed

// A progress bar along the bottom edge of the space it is given: a 3-point rounded bar that
// grows from the left to `value` (0 to 1) of the width, filled with the blue-to-green gradient,
// every change eased in and out.
Item {
    id: root

    property real value: 0
    property real barHeight: 3

    Rectangle {
        objectName: "bar"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        height: root.barHeight
        width: root.width * Math.max(0, Math.min(1, root.value))
        radius: 1
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.progressStart }
            GradientStop { position: 1; color: Theme.progressEnd }
        }

        Behavior on width {
            NumberAnimation {
                duration: Theme.animationDuration
                easing.type: Easing.InOutQuad
            }
        }
    }
}
