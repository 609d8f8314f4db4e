// Not "pragma ComponentBehavior: Bound": the bar is handed to a Loader.
import QtQuick
import Orvane.Controls
import Orvane.Feed
import Orvane.Pages

// One card of the picture library page, in the picture card frame; over the library photo, under
// the pointer and unless it is a picture of the auto-changing set, the set-as-desktop bar and the
// trash button along the bottom. The frame blurs the picture while a set runs from the card.
// PictureCardViewModel decides the rest.
PictureCardFrame {
    id: root

    required property string photoId
    // The page's rows, which hold the photo already (none: the card looks it up).
    property PicturesModel rows: null
    readonly property PictureCardViewModel card: cardState

    width: 280
    height: 160
    thumbnailSource: cardState.imageSource
    thumbnailUrl: cardState.url
    placeholder: cardState.placeholder
    badges: cardState.badges
    isBusy: cardState.isDownloading
    onThumbnailFailed: cardState.handleThumbnailFailure()

    PictureCardViewModel {
        id: cardState
        rows: root.rows
        photoId: root.photoId
    }

    Component.onCompleted: cardState.showThumbnail()

    overlay: Item {
        objectName: "actionRow"
        anchors.fill: parent
        anchors.margins: 8
        visible: !cardState.isRandom

        Loader {
            objectName: "actions"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            // Built while shown: the bar starts folded each time the pointer comes back.
            active: root.isOverlayShown && !cardState.isRandom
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

    Component {
        id: actionsBar
        DesktopImageActionsView {
            objectName: "DesktopImageActionsView"
            card: cardState.card
        }
    }
}
