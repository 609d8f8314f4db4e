import QtQuick

// Stands in for the popover's content until the feed's views are part of the program.
Rectangle {
    implicitWidth: 280
    implicitHeight: 630
    color: "#222222"

    Text {
        anchors.centerIn: parent
        text: qsTr("Orvane")
        color: "white"
        font.pixelSize: 18
    }
}
