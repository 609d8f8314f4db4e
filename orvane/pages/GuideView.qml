import QtQuick
import Orvane.Controls
import Orvane.Pages

// A hint pointing up at the menu bar (the tray): the preview strip and, under it and 24 points in,
// an upward arrow with "In your Mac's menu bar". 180 points high, as wide as it is given, with
// its content in the middle.
Item {
    id: root

    implicitWidth: column.implicitWidth
    implicitHeight: 180

    // Centred in the 180-point frame, both ways.
    Column {
        id: column
        anchors.centerIn: parent
        spacing: 6

        StatusBarStackView {
            objectName: "statusBarStack"
        }
        Column {
            objectName: "hint"
            leftPadding: 24
            spacing: 6
            Icon {
                name: "arrow.up"
                size: 14
            }
            Text {
                text: qsTr("In your Mac's menu bar")
                color: Theme.text
                font.pixelSize: 11
            }
        }
    }
}
