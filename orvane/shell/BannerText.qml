import QtQuick

// One line group of the notification banner: shown only when there is text, verbatim, white, at
// most 3 lines, shrinking to 0.9 of its size before it wraps further.
Text {
    property real size: 12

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
}
