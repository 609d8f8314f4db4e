pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// The symbols the notification banner names, drawn in a square of `size`. A name we do not draw
// leaves the square empty, keeping its size.
Item {
    id: root

    property string name
    property color color: "white"
    property real size: 24

    implicitWidth: size
    implicitHeight: size

    // "xmark.circle.fill": a filled disc with a cross cut out of it.
    Rectangle {
        visible: root.name === "xmark.circle.fill"
        anchors.fill: parent
        radius: width / 2
        color: root.color

        Repeater {
            model: [45, -45]
            Rectangle {
                required property int modelData
                anchors.centerIn: parent
                width: parent.width * 0.5
                height: Math.max(1.5, parent.width * 0.12)
                radius: height / 2
                rotation: modelData
                color: "#222222"
            }
        }
    }

    // "arrowshape.turn.up.forward.fill": a filled arrow turning up and forward.
    Shape {
        visible: root.name === "arrowshape.turn.up.forward.fill"
        anchors.fill: parent

        ShapePath {
            fillColor: root.color
            strokeWidth: -1
            scale: Qt.size(root.size / 24, root.size / 24)
            PathSvg { path: "M14 4 L22 12 L14 20 L14 15.5 C8.5 15.5 5 17 2 21 C3 15 6.5 9.5 14 8.5 Z" }
        }
    }
}
