import QtQuick
import Orvane.Controls
import Orvane.Pages

// A decorative strip like the right end of a menu bar: four status symbols and the date and time
// of the moment it was built.
Row {
    id: root

    spacing: Theme.spacing

    StatusBarClock {
        id: clock
    }

    Repeater {
        model: ["face.smiling", "p.circle.fill", "wifi", "switch.2"]
        Icon {
            required property string modelData
            anchors.verticalCenter: parent.verticalCenter
            name: modelData
            size: 14
        }
    }
    Text {
        objectName: "clock"
        anchors.verticalCenter: parent.verticalCenter
        text: clock.text
        color: Theme.text
        font.pixelSize: Theme.bodySize
    }
}
