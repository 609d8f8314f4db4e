import QtQuick

// `source` cut to the item's rectangle with round corners of `radius`, as an item's layer.effect
// (which sets `source`); the shader is compiled at build time. The software scene graph draws no
// shaders; users keep the layer off there.
ShaderEffect {
    property var source
    property real radius: 0

    // The shader works in screen pixels, so the edge is smoothed over one of them.
    readonly property real pixelRatio: Screen.devicePixelRatio
    readonly property size size: Qt.size(width * pixelRatio, height * pixelRatio)
    readonly property real cornerRadius: radius * pixelRatio
    fragmentShader: Qt.resolvedUrl("shaders/roundedcorners.frag.qsb")
}
