import QtQuick

// A Gaussian blur of `source`, as an item's layer.effect (which sets `source`). Two passes, across
// then down, with shaders compiled at build time: nothing is compiled while the program runs. With
// `shadow` the item is drawn sharp over its blurred silhouette in `shadowColor`: a drop shadow.
// Sizes are in item pixels (points), as the views give them: `radius` on each side (at most 64
// screen pixels) and `deviation`, so on a 2x screen a blur or shadow is twice as wide in screen
// pixels. Either is drawn `radius` item pixels past the item's edges, fading to transparent there.
// The software scene graph draws no shaders; users keep the layer off there.
Item {
    id: root

    property var source
    property real radius: 0
    property bool shadow: false
    property color shadowColor: "black"
    readonly property real pixelRatio: Screen.devicePixelRatio
    // The passes count screen pixels.
    readonly property real taps: radius * pixelRatio
    property real deviation: (taps + 1) / 3.3333 / pixelRatio

    // Maps the passes' texture coordinates, which reach `radius` past every edge, to the item's.
    readonly property vector4d outerToItem: Qt.vector4d(-radius / Math.max(width, 1), -radius / Math.max(height, 1),
                                                        (width + 2 * radius) / Math.max(width, 1),
                                                        (height + 2 * radius) / Math.max(height, 1))

    ShaderEffect {
        id: across

        x: -root.radius
        y: -root.radius
        width: root.width + 2 * root.radius
        height: root.height + 2 * root.radius
        visible: false
        // Drawn into a texture of the screen's resolution, which the second pass reads.
        layer.enabled: true
        layer.smooth: true

        readonly property var source: root.source
        readonly property var original: root.source
        readonly property vector4d frame: root.outerToItem
        readonly property vector4d originalFrame: root.outerToItem
        readonly property vector2d delta: Qt.vector2d(1 / Math.max(root.width * root.pixelRatio, 1), 0)
        readonly property real deviation: root.deviation * root.pixelRatio
        readonly property real taps: root.taps
        readonly property real shadow: 0
        readonly property color shadowColor: root.shadowColor
        fragmentShader: Qt.resolvedUrl("shaders/gaussian.frag.qsb")
    }
    ShaderEffect {
        objectName: "blurred"
        x: across.x
        y: across.y
        width: across.width
        height: across.height

        readonly property var source: across
        readonly property var original: root.source
        readonly property vector4d frame: Qt.vector4d(0, 0, 1, 1)
        readonly property vector4d originalFrame: root.outerToItem
        readonly property vector2d delta: Qt.vector2d(0, 1 / Math.max(height * root.pixelRatio, 1))
        readonly property real deviation: root.deviation * root.pixelRatio
        readonly property real taps: root.taps
        readonly property real shadow: root.shadow ? 1 : 0
        readonly property color shadowColor: root.shadowColor
        fragmentShader: Qt.resolvedUrl("shaders/gaussian.frag.qsb")
    }
}
