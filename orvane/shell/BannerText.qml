import QtQuick

// One line group of the notification banner: shown only when there is text, verbatim, white, at
// most 3 lines, shrinking to 0.9 of its size before it wraps further.
Text {
    id: root

    property real size: 12
    // The width of the text on one line at full size: what it would take with room enough. Not
    // implicitWidth, which follows the width the text is given (a banner made empty and filled
    // later would keep its texts 0 wide).
    readonly property real naturalWidth: visible ? Math.ceil(metrics.advanceWidth) : 0

    visible: text.length > 0
    width: parent ? parent.width : implicitWidth
    textFormat: Text.PlainText
    color: "white"
    wrapMode: Text.Wrap
    maximumLineCount: 3
    elide: Text.ElideRight
    font.pixelSize: size
    fontSizeMode: Text.HorizontalFit
    minimumPixelSize: Math.ceil(size * 0.9)

    TextMetrics {
        id: metrics
        font.family: root.font.family
        font.pixelSize: root.size
        text: root.text
    }
}
