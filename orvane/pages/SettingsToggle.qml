import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Orvane.Controls

// A check box in the popover's dark look. It shows `checked` as its owner binds it and never
// changes it by itself: a click emits `switched` with the value asked for, and the owner stores
// it (so a binding to a setting stays in place). `help` is shown as a tooltip when set.
CheckBox {
    id: control

    property string help
    // Long texts wrap onto a second line by default.
    property int maximumLineCount: 2

    // Where the text starts, from the toggle's leading edge.
    readonly property real textIndent: leftPadding + indicator.width + spacing

    signal switched(bool on)

    checkable: false
    hoverEnabled: true
    padding: 2
    spacing: 6
    font.pixelSize: 12
    onClicked: control.switched(!control.checked)

    ToolTip.visible: control.help !== "" && control.hovered
    ToolTip.text: control.help
    ToolTip.delay: 800

    indicator: Rectangle {
        objectName: "box"
        implicitWidth: 14
        implicitHeight: 14
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 3
        color: control.checked ? Theme.blue : "#3a3f4a"
        border.width: control.checked ? 0 : 1
        border.color: "#6b7080"

        Shape {
            anchors.fill: parent
            visible: control.checked
            ShapePath {
                strokeColor: "white"
                strokeWidth: 2
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                startX: 3.5
                startY: 7.5
                PathLine { x: 6; y: 10 }
                PathLine { x: 10.5; y: 4 }
            }
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        color: Theme.text
        elide: Text.ElideRight
        wrapMode: Text.Wrap
        maximumLineCount: control.maximumLineCount
        verticalAlignment: Text.AlignVCenter
    }
}
