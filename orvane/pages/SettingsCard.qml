import QtQuick
import Orvane.Controls

// The card every settings section sits on: 12 points of padding, the card colour, corners of
// radius 12 and a faint dark rim. Its children are stacked top to bottom, leading-aligned, at the
// width of the card's content.
Item {
    id: root

    default property alias content: column.data
    property real padding: 12
    property alias spacing: column.spacing

    implicitHeight: column.implicitHeight + 2 * padding

    Rectangle {
        objectName: "shadow"
        anchors.fill: parent
        anchors.margins: -1
        radius: 13
        color: Theme.shadow
    }
    Rectangle {
        objectName: "card"
        anchors.fill: parent
        radius: 12
        color: Theme.card
    }
    Column {
        id: column
        x: root.padding
        y: root.padding
        width: root.width - 2 * root.padding
        spacing: Theme.spacing
    }
}
