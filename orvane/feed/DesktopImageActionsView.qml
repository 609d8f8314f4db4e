import QtQuick
import Orvane.Controls
import Orvane.Feed

// The small dark capsule on a card: its main button sets the card's photo as the desktop picture
// the way "preferences.isSetWallpaperForScreens" says, the chevron beside it unfolds a row that
// sets it the other way. Icons and texts name what a tap does. As wide as its widest row (at
// least 90 points), the main button and the row stretched to the bar; the hover fills keep the
// bar's round corners. DesktopImageActionsViewModel decides; the card shows the work.
Item {
    id: root

    required property PhotoCardViewModel card

    implicitWidth: bar.barWidth
    implicitHeight: Math.max(20, column.implicitHeight)
    width: implicitWidth
    height: implicitHeight

    // A wider extra row widens the bar with the same animation that unfolds the row; the first
    // measurement is taken as it is.
    Behavior on width {
        enabled: root.width > 0
        NumberAnimation {
            duration: Theme.animationDuration
            easing.type: Theme.animationEasing
        }
    }

    DesktopImageActionsViewModel {
        id: bar
        card: root.card
        mainNaturalWidth: mainContent.implicitWidth + 8 + 5
        extraNaturalWidth: extraContent.implicitWidth + 16
    }

    HoverHandler {
        id: hover
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(0, 0, 0, hover.hovered ? 0.8 : 0.3)
    }

    Column {
        id: column
        width: parent.width

        Item {
            objectName: "buttonRow"
            width: parent.width
            height: Math.max(26, mainContent.implicitHeight + 12)

            // The main button darkens under the pointer only while the extra row is open.
            FrameClippedFill {
                objectName: "mainFill"
                anchors.fill: parent
                frameWidth: root.width
                frameHeight: root.height
                color: Qt.rgba(0, 0, 0, bar.isShowingMoreActions && mainHover.hovered ? 0.9 : 0)
            }
            Item {
                id: mainButton
                objectName: "mainButton"
                // Follows the bar's width as it animates, so the chevron stays at its right edge.
                width: Math.max(root.width - 21, mainContent.implicitWidth + 13)
                height: parent.height

                Row {
                    id: mainContent
                    x: (parent.width - 13 - width) / 2 + 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5

                    Icon {
                        objectName: "mainIcon"
                        anchors.verticalCenter: parent.verticalCenter
                        name: bar.mainIcon
                        size: 12
                    }
                    Text {
                        objectName: "mainLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("ui.set_as_desktop")
                        color: Theme.text
                        font.pixelSize: Theme.captionSize
                    }
                }
                HoverHandler {
                    id: mainHover
                }
                TapHandler {
                    onTapped: bar.setAsDesktop()
                }
            }
            Rectangle {
                x: mainButton.width
                width: 1
                height: parent.height
                color: Theme.separator
            }
            Item {
                objectName: "chevron"
                x: mainButton.width + 1
                width: 20
                height: parent.height

                FrameClippedFill {
                    objectName: "chevronFill"
                    anchors.fill: parent
                    frameX: -parent.x
                    frameWidth: root.width
                    frameHeight: root.height
                    color: Qt.rgba(0, 0, 0, chevronHover.hovered ? 0.9 : 0)
                }
                Icon {
                    objectName: "chevronIcon"
                    anchors.centerIn: parent
                    name: "chevron.down"
                    size: 6
                    rotation: bar.isShowingMoreActions ? 180 : 0

                    Behavior on rotation {
                        NumberAnimation {
                            duration: Theme.animationDuration
                            easing.type: Theme.animationEasing
                        }
                    }
                }
                HoverHandler {
                    id: chevronHover
                }
                TapHandler {
                    onTapped: bar.toggleMoreActions()
                }
            }
        }

        Item {
            objectName: "extraRow"
            // Folds in and out with the chevron's animation.
            visible: bar.isShowingMoreActions || height > 0
            width: parent.width
            height: bar.isShowingMoreActions ? extraContent.implicitHeight + 12 + 1 : 0
            clip: true

            Behavior on height {
                NumberAnimation {
                    duration: Theme.animationDuration
                    easing.type: Theme.animationEasing
                }
            }

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - 16
                height: 1
                color: Theme.separator
            }
            FrameClippedFill {
                objectName: "extraFill"
                anchors.fill: parent
                anchors.topMargin: 1
                frameY: -(parent.y + 1)
                frameWidth: root.width
                frameHeight: root.height
                color: Qt.rgba(0, 0, 0, extraHover.hovered ? 0.9 : 0)
            }
            Row {
                id: extraContent
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 0.5
                spacing: 5

                Icon {
                    objectName: "otherIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: bar.otherIcon
                    size: 12
                }
                Text {
                    objectName: "otherLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr(bar.otherLabel)
                    color: Theme.text
                    font.pixelSize: Theme.captionSize
                }
            }
            HoverHandler {
                id: extraHover
            }
            TapHandler {
                onTapped: bar.setWithOtherMode()
            }
        }
    }
}
