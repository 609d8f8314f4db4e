import QtQuick

// A fill of `color` over this item's rectangle, cut to the rounded rectangle (`radius`) of the
// frame it lies in, so that a fill at the frame's edge keeps the frame's corners. `frameX` and
// `frameY` place the frame's top-left corner in this item's coordinates. Drawn without shaders.
Item {
    id: root

    property color color: "transparent"
    property real frameX: 0
    property real frameY: 0
    property real frameWidth: 0
    property real frameHeight: 0
    property real radius: 8

    clip: true

    Rectangle {
        x: root.frameX
        y: root.frameY
        width: root.frameWidth
        height: root.frameHeight
        radius: root.radius
        color: root.color
    }
}
