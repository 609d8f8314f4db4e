pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Controls

// The in-app notification banner: a dark capsule exactly 230 wide and at least 32 high holding an
// optional symbol, up to three lines of text (shown verbatim, never as markup) and the action
// button; while the pointer is over it a close symbol sits at its top-left corner. It does not
// decide when it is visible: whoever presents it follows the centre's `isShow`.
Item {
    id: root

    property QtObject space // the NotificationSpace whose buttons these are
    property bool isHover: false
    property string title
    property string subtitle
    property string content
    property string launchImage
    property string actionTitle
    property string actionImage

    readonly property bool hasImage: launchImage.length > 0
    readonly property bool hasAction: actionTitle.length > 0 || actionImage.length > 0
    // The row between the paddings: [image] spacer(min 0) texts spacer(min 12) [action]. Free
    // space is shared by the two spacers, the second never below 12.
    readonly property real leadingPadding: hasImage ? 12 : 22
    readonly property real rowWidth: 230 - leadingPadding - 12
    readonly property real fixedWidth: (hasImage ? 24 : 0) + (hasAction ? action.implicitWidth : 0)
    readonly property real textWidth: Math.max(0, Math.min(texts.naturalWidth, rowWidth - fixedWidth - 12))
    readonly property real freeWidth: rowWidth - fixedWidth - textWidth
    readonly property real trailingSpacer: Math.max(12, freeWidth / 2)
    readonly property real rowHeight: Math.max(hasImage ? 24 : 0, texts.height, hasAction ? action.implicitHeight : 0)

    implicitWidth: 230
    implicitHeight: capsule.height

    HoverHandler {
        onHoveredChanged: root.isHover = hovered
    }

    Rectangle {
        id: capsule
        objectName: "capsule"
        width: 230
        height: Math.max(32, root.rowHeight + 24)
        radius: height / 2
        color: "#222222"

        Icon {
            objectName: "launchImage"
            visible: root.hasImage
            name: root.launchImage
            size: 24
            x: root.leadingPadding
            anchors.verticalCenter: parent.verticalCenter
        }

        Column {
            id: texts
            objectName: "texts"
            // The widest line unwrapped: what the column would take with room enough.
            readonly property real naturalWidth: Math.max(titleText.naturalWidth, subtitleText.naturalWidth,
                                                          contentText.naturalWidth)
            x: root.leadingPadding + (root.hasImage ? 24 : 0) + (root.freeWidth - root.trailingSpacer)
            anchors.verticalCenter: parent.verticalCenter
            width: root.textWidth
            spacing: 2

            BannerText {
                id: titleText
                objectName: "titleText"
                text: root.title
                size: 12
            }
            BannerText {
                id: subtitleText
                objectName: "subtitleText"
                text: root.subtitle
                size: 12
            }
            BannerText {
                id: contentText
                objectName: "contentText"
                text: root.content
                size: 11
            }
        }

        NotificationActionView {
            id: action
            objectName: "actionView"
            visible: root.hasAction
            title: root.actionTitle
            image: root.actionImage
            x: capsule.width - 12 - implicitWidth
            width: implicitWidth
            height: implicitHeight
            anchors.verticalCenter: parent.verticalCenter

            TapHandler {
                onTapped: root.space?.actionTapped()
            }
        }
    }

    // The close control, over the capsule's top-left corner while the pointer is on the banner.
    ButtonView {
        objectName: "closeControl"
        visible: root.isHover
        z: 1
        width: 16
        height: 16
        imageSystemName: "xmark.circle.fill"
        foregroundColorOpacity: 0.8
        hoverForegroundColorOpacity: 1.0
        onTapped: root.space?.closeTapped()
    }
}
