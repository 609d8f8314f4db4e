import QtQuick

// `source` cut to the item's rectangle with round corners of `cornerRadius`, as an item's layer.effect
// (which sets `source`); the shader is compiled at build time. The software scene graph draws no
// shaders; users keep the layer off there.
ShaderEffect {
    property var source
    property real cornerRadius: 0

    readonly property size size: Qt.size(width, height)
    fragmentShader: Qt.resolvedUrl("shaders/roundedcorners.frag.qsb")
}
