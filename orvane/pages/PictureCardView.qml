// Not "pragma ComponentBehavior: Bound": the bar is handed to a Loader.
import QtQuick
import QtQuick.Controls
import Orvane.Feed
import Orvane.Pages

// One 280 × 160 card of the picture library page: the library photo's thumbnail (scaled to fill,
// the placeholder while it loads); under the pointer its size badges (top right) and, unless it
// is a picture of the auto-changing set, the set-as-desktop bar and the trash button along the
// bottom; while a set runs from it, the thumbnail blurred with a busy indicator over it.
// PictureCardViewModel decides the rest.
Item {
    id: root

    required property string photoId
    // The page's rows, which hold the photo already (none: the card looks it up).
    property PicturesModel rows: null
    readonly property PictureCardViewModel card: cardState

    implicitWidth: 280
    implicitHeight: 160
    width: 280
    height: 160
    clip: true

    PictureCardViewModel {
        id: cardState
        rows: root.rows
        photoId: root.photoId
    }

    Component.onCompleted: cardState.showThumbnail()

    HoverHandler {
        id: hover
    }

    Loader {
        objectName: "imageLayer"
        anchors.fill: parent
        active: cardState.url.toString() !== ""

        sourceComponent: BlurModifierSimple {
            showOverlay: cardState.isDownloading
            blurRadius: 1.0

            Item {
                width: 280
                height: 160
                clip: true

                PlaceholderView {
                    objectName: "placeholder"
                    anchors.fill: parent
                    visible: thumbnail.status !== Image.Ready
                    photo: cardState.placeholder
                }
                Image {
                    id: thumbnail
                    objectName: "thumbnail"
                    anchors.fill: parent
                    source: cardState.url
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    // A thumbnail made again after a failure is read afresh.
                    cache: false
                    onStatusChanged: {
                        if (status === Image.Error)
                            cardState.handleThumbnailFailure();
                    }
                }
            }
        }
    }

    Item {
        id: hoverLayer
        objectName: "hoverLayer"
        anchors.fill: parent
        visible: hover.hovered && !cardState.isDownloading

        Row {
            objectName: "badges"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            spacing: 8

            Repeater {
                model: cardState.badges
                delegate: IconImage {
                    required property string modelData
                    objectName: "badge:" + modelData
                    name: modelData
                    color: Theme.text
                    width: implicitWidth
                    height: implicitHeight
                }
            }
        }

        Item {
            objectName: "actionRow"
            anchors.fill: parent
            anchors.margins: 8
            visible: !cardState.isRandom

            Loader {
                objectName: "actions"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                // Built while shown: the bar starts folded each time the pointer comes back.
                active: hoverLayer.visible && !cardState.isRandom
                sourceComponent: actionsBar
            }
            Rectangle {
                objectName: "trash"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 26
                height: 26
                radius: 8
                color: Qt.rgba(0, 0, 0, trashHover.hovered ? 0.9 : 0.4)

                Behavior on color {
                    ColorAnimation {
                        duration: 300
                        easing.type: Easing.OutQuad
                    }
                }
                Icon {
                    anchors.centerIn: parent
                    name: "trash"
                    size: 14
                }
                HoverHandler {
                    id: trashHover
                }
                TapHandler {
                    onTapped: cardState.trash()
                }
            }
        }
    }

    BusyIndicator {
        objectName: "progress"
        anchors.centerIn: parent
        visible: cardState.isDownloading
        running: visible
    }

    Component {
        id: actionsBar
        DesktopImageActionsView {
            objectName: "DesktopImageActionsView"
            card: cardState.card
        }
    }
}
