pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Controls

// The icon-and-label content of the popover's small buttons: a symbol, an image asset and a text
// (each optional) in white, brighter while the pointer is over the button. The button fills the
// frame its user gives it (else it takes its ideal size) and the whole frame takes the tap; the
// user handles `tapped`.
Item {
    id: root

    property string imageSystemName      // a symbol of Icons; empty: none
    property string name                 // an image asset of Icons; empty: none
    property string label                // a localization key; empty: no text
    property int alignment: Qt.AlignCenter
    property real foregroundColorOpacity: 0.7
    property real hoverForegroundColorOpacity: 0.9
    property int orientation: OrientationType.Horizontal
    property real imageSize: -1          // each icon's width and height; negative: unconstrained
    property string customLabelFontName  // "Lexend-Regular"; empty: the system font
    property real labelFontSize: 11
    readonly property bool isHover: hover.hovered

    signal tapped()

    implicitWidth: layout.implicitSize.width
    implicitHeight: layout.implicitSize.height

    ButtonViewLayout {
        id: layout
        size: Qt.size(root.width, root.height)
        orientation: root.orientation
        alignment: root.alignment
        spacing: Theme.spacing
        imageSize: root.imageSize
        hasSymbol: root.imageSystemName !== ""
        symbolSize: Qt.size(symbol.implicitWidth, symbol.implicitHeight)
        hasAsset: root.name !== ""
        assetSize: Qt.size(asset.implicitWidth, asset.implicitHeight)
        hasLabel: root.label !== ""
        labelSize: Qt.size(text.implicitWidth, text.implicitHeight)
    }

    // Icons always brighten to 0.9 under the pointer; the text goes to its own hover opacity.
    IconImage {
        id: symbol
        objectName: "symbol"
        visible: layout.hasSymbol
        name: root.imageSystemName
        color: Qt.rgba(1, 1, 1, root.isHover ? 0.9 : root.foregroundColorOpacity)
        x: layout.symbolRect.x
        y: layout.symbolRect.y
        width: layout.symbolRect.width
        height: layout.symbolRect.height
    }
    IconImage {
        id: asset
        objectName: "asset"
        visible: layout.hasAsset
        name: root.name
        color: Qt.rgba(1, 1, 1, root.isHover ? 0.9 : root.foregroundColorOpacity)
        x: layout.assetRect.x
        y: layout.assetRect.y
        width: layout.assetRect.width
        height: layout.assetRect.height
    }
    Text {
        id: text
        objectName: "label"
        visible: layout.hasLabel
        text: qsTr(root.label)
        color: Qt.rgba(1, 1, 1, root.isHover ? root.hoverForegroundColorOpacity : root.foregroundColorOpacity)
        font: Theme.font(root.customLabelFontName, root.labelFontSize)
        x: layout.labelRect.x
        y: layout.labelRect.y
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        onTapped: root.tapped()
    }
}
