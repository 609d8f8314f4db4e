// Not "pragma ComponentBehavior: Bound": the actions are handed to a Loader.
import QtQuick
import QtQuick.Layouts
import Orvane.Controls
import Orvane.Feed
import Orvane.Service

// The card of one photo of a feed, in the picture card frame; over the picture, under the pointer,
// the set-as-desktop bar (or, for a picture of the auto-changing set, its save button) and the
// photo's link. The frame blurs the picture while a set or a save runs. The photo is found in
// `feed` by `photoId`; PhotoCardViewModel decides the rest.
PictureCardFrame {
    id: root

    required property PhotosManager feed
    required property string photoId
    readonly property PhotoCardViewModel card: cardState

    // A thumbnail shown before is in memory: taken at once, no placeholder flash. Bound first:
    // bindings on one notifying property update in the order they are declared, and the frame
    // makes its image when the address arrives, which must find the image's mode already set.
    isThumbnailAsynchronous: !cardState.isImageCached
    thumbnailSource: cardState.imageSource
    thumbnailUrl: cardState.url
    placeholder: cardState.placeholder
    badges: cardState.badges
    isBusy: cardState.isDownloading
    onThumbnailFailed: cardState.handleThumbnailFailure(cardState.url)

    PhotoCardViewModel {
        id: cardState
        feed: root.feed
        photoId: root.photoId
    }

    Component.onCompleted: cardState.showThumbnail()

    // Four equal spaces: the action in the middle, or, with a link, half the free height above
    // the action and a quarter on each side of the link.
    overlay: ColumnLayout {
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
            active: root.isOverlayShown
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
