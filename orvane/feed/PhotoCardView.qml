// Not "pragma ComponentBehavior: Bound": the actions are handed to a Loader.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Orvane.Feed
import Orvane.Service

// The 280 × 160 card of one photo of a feed: its thumbnail (scaled to fill, the placeholder
// while it loads); under the pointer its size badges (top right), the set-as-desktop bar (or, for
// a picture of the auto-changing set, its save button) and its link; while a set or a save runs,
// the thumbnail blurred with a busy indicator over it. The photo is found in `feed` by
// `photoId`; PhotoCardViewModel decides the rest.
Item {
    id: root

    required property PhotosManager feed
    required property string photoId
    readonly property PhotoCardViewModel card: cardState

    implicitWidth: 280
    implicitHeight: 160
    clip: true

    PhotoCardViewModel {
        id: cardState
        feed: root.feed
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
                    source: cardState.imageSource
                    fillMode: Image.PreserveAspectCrop
                    // A thumbnail shown before is in memory: taken at once, no placeholder flash.
                    asynchronous: !cardState.isImageCached
                    // The thumbnails' own cache keeps what was shown; a reload after a failure
                    // asks the network again.
                    cache: false
                    onStatusChanged: {
                        if (status === Image.Error)
                            cardState.handleThumbnailFailure(cardState.url);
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

        // Four equal spaces: the action in the middle, or, with a link, half the free height
        // above the action and a quarter on each side of the link.
        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.spacing

            Item {
                Layout.fillHeight: true
            }
            Item {
                Layout.fillHeight: true
            }
            Loader {
                objectName: "actions"
                Layout.alignment: Qt.AlignHCenter
                // Built while shown: the bar starts folded each time the pointer comes back.
                active: hoverLayer.visible
                sourceComponent: cardState.isRandom ? saveButton : actionsBar
            }
            Item {
                Layout.fillHeight: true
            }
            Text {
                objectName: "link"
                Layout.alignment: Qt.AlignHCenter
                visible: cardState.linkText !== ""
                text: cardState.linkText
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: Theme.captionSize
                font.underline: linkHover.hovered

                HoverHandler {
                    id: linkHover
                }
                TapHandler {
                    onTapped: cardState.openLink()
                }
            }
            Item {
                Layout.fillHeight: true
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
            card: cardState
        }
    }
    Component {
        id: saveButton
        Item {
            objectName: "saveButton"
            implicitWidth: saveRow.implicitWidth + 16
            implicitHeight: saveRow.implicitHeight + 12

            Rectangle {
                anchors.fill: parent
                radius: 8
                color: Qt.rgba(0, 0, 0, saveHover.hovered ? 0.8 : 0.3)
            }
            Row {
                id: saveRow
                anchors.centerIn: parent
                spacing: 5

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "plus.circle"
                    size: 12
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Save this auto-changing wallpaper")
                    color: Theme.text
                    font.pixelSize: Theme.captionSize
                }
            }
            HoverHandler {
                id: saveHover
            }
            TapHandler {
                onTapped: cardState.saveRandomPhoto()
            }
        }
    }
}
