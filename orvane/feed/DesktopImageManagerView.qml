import QtQuick
import Orvane.Controls
import Orvane.Feed
import Orvane.Wallpaper

// The download strip (see DownloadStripViewModel): while the engine sets a photo, a 60-point strip
// slides in at the bottom of the popover with a cancel button, the photo's thumbnail and the
// progress bar along its bottom edge. It takes the popover's whole area and draws only the strip.
Item {
    id: root

    property bool isProgress: DesktopImageManager.isProgress
    property real engineFraction: DesktopImageManager.fractionCompleted
    property var photo: DesktopImageManager.photo
    readonly property alias viewModel: strip

    DownloadStripViewModel {
        id: strip
        isProgress: root.isProgress
        engineFraction: root.engineFraction
        photo: root.photo
    }

    Rectangle {
        id: panel
        objectName: "strip"
        width: root.width
        height: 60
        radius: 8
        color: Theme.stripBackground
        clip: true
        // Slides in from the bottom edge (offset 0: in place, 1: below the edge) and out to it.
        property real offset: strip.show ? 0 : 1
        y: root.height - height * (1 - offset)
        visible: offset < 1

        Behavior on offset {
            NumberAnimation {
                duration: Theme.animationDuration
                easing.type: Theme.animationEasing
            }
        }

        GradientProgressBar {
            objectName: "progress"
            anchors.fill: parent
            value: strip.fractionCompleted
        }

        Rectangle {
            id: cancel
            objectName: "cancel"
            anchors.left: parent.left
            anchors.leftMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            width: cancelRow.implicitWidth + 18
            height: cancelRow.implicitHeight + 16
            radius: 8
            color: Qt.rgba(0, 0, 0, strip.cancelBackgroundOpacity)
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: BlurEffect {
                radius: 3
                shadow: true
                shadowColor: Theme.shadow
            }

            Row {
                id: cancelRow
                anchors.centerIn: parent
                spacing: Theme.spacing
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "pause.fill"
                    size: 12
                    color: Qt.rgba(1, 1, 1, strip.cancelForegroundOpacity)
                }
                Text {
                    objectName: "cancelLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("ui.cancel")
                    color: Qt.rgba(1, 1, 1, strip.cancelForegroundOpacity)
                    font.pixelSize: Theme.bodySize
                }
            }
            HoverHandler {
                onHoveredChanged: strip.isCancelHover = hovered
            }
            TapHandler {
                onTapped: strip.cancel()
            }
        }

        MeasuringImage {
            objectName: "thumbnail"
            anchors.right: parent.right
            anchors.rightMargin: 15
            anchors.verticalCenter: parent.verticalCenter
            width: 64
            height: 36
            url: strip.thumbnailSource
            cornerRadius: 6
        }
    }
}
