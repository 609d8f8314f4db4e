import QtQuick
import QtQuick.Controls.Basic
import Orvane.Controls

// A small push button in the popover's dark look.
Button {
    id: control

    implicitHeight: 22
    leftPadding: 8
    rightPadding: 8
    topPadding: 2
    bottomPadding: 2
    font.pixelSize: 12

    palette.button: "#4a505c"
    palette.buttonText: Theme.text
    palette.mid: "#5a6070"
    palette.highlight: Theme.blue
    background: Rectangle {
        radius: 5
        color: control.down ? "#5a6070" : "#4a505c"
    }
}
