// Not "pragma ComponentBehavior: Bound": the picture layer is handed to a Loader.
import QtQuick
import QtQuick.Controls
import Orvane.Controls

// The 280 × 160 frame of a picture card: the thumbnail (scaled to fill, the placeholder while it
// loads); under the pointer the size badges (top right) and the card's own overlay; while the
// card's work runs, the thumbnail blurred with a busy indicator over it. The card's view model
// supplies what the frame shows; the frame decides nothing itself.
Item {
    id: frame

    // The thumbnail's address; none: no picture layer at all (not even the placeholder).
    property url thumbnailUrl
    // What the thumbnail image loads: the address, unless the card reads through a cache.
    property url thumbnailSource: thumbnailUrl
    // The image's loading mode. A card whose view model changes mode and address with one signal
    // binds this (and thumbnailSource) before thumbnailUrl: bindings update in the order they are
    // declared, and the image is made when the address arrives.
    property bool isThumbnailAsynchronous: true
    // What PlaceholderView reads while the thumbnail loads.
    property var placeholder: ({})
    // The size badges' symbol names.
    property var badges: []
    // While the card's work runs: the picture blurred, the busy indicator shown, no overlay.
    property bool isBusy: false
    // The card's own controls over the picture, shown with the badges under the pointer.
    property alias overlay: hoverLayer.data
    readonly property bool isOverlayShown: hoverLayer.visible

    signal thumbnailFailed

    implicitWidth: 280
    implicitHeight: 160
    clip: true

    HoverHandler {
        id: hover
    }

    Loader {
        objectName: "imageLayer"
        anchors.fill: parent
        active: frame.thumbnailUrl.toString() !== ""

        sourceComponent: BlurModifierSimple {
            showOverlay: frame.isBusy
            blurRadius: 1.0

            Item {
                width: 280
                height: 160
                clip: true

                PlaceholderView {
                    objectName: "placeholder"
                    anchors.fill: parent
                    visible: thumbnail.status !== Image.Ready
                    photo: frame.placeholder
                }
                Image {
                    id: thumbnail
                    objectName: "thumbnail"
                    anchors.fill: parent
                    source: frame.thumbnailSource
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: frame.isThumbnailAsynchronous
                    // The cards' own thumbnail caches keep what was shown; a thumbnail loaded
                    // again after a failure is read afresh.
                    cache: false
                    onStatusChanged: {
                        if (status === Image.Error)
                            frame.thumbnailFailed();
                    }
                }
            }
        }
    }

    Item {
        id: hoverLayer
        objectName: "hoverLayer"
        anchors.fill: parent
        visible: hover.hovered && !frame.isBusy

        Row {
            objectName: "badges"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            spacing: 8

            Repeater {
                model: frame.badges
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
    }

    BusyIndicator {
        objectName: "progress"
        anchors.centerIn: parent
        visible: frame.isBusy
        running: visible
    }
}
