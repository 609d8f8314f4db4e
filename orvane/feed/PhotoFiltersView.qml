import QtQuick
import QtQuick.Controls
import Orvane.Controls
import Orvane.Feed

// The filter control of a photo feed page (see PhotoFiltersViewModel): a black rounded frame that is
// a 12-point dot, the open panel of chips, or the ellipsis with one mini chip per chosen filter.
// The page hands in its feed:  PhotoFiltersView { manager: feed }
Rectangle {
    id: root

    property alias manager: filtersViewModel.manager
    readonly property alias viewModel: filtersViewModel
    // The width the open panel takes (all the width the page offers).
    property real availableWidth: 264

    width: filtersViewModel.frameWidth >= 0 ? filtersViewModel.frameWidth : availableWidth
    height: filtersViewModel.frameHeight
    radius: 10
    color: "black"
    clip: true

    Behavior on width {
        NumberAnimation {
            duration: Theme.animationDuration
            easing.type: Theme.animationEasing
        }
    }
    Behavior on height {
        NumberAnimation {
            duration: Theme.animationDuration
            easing.type: Theme.animationEasing
        }
    }

    PhotoFiltersViewModel {
        id: filtersViewModel
    }
    HoverHandler {
        onHoveredChanged: filtersViewModel.hover(hovered)
    }

    Column {
        width: root.width

        Column {
            visible: filtersViewModel.showsEllipsis
            anchors.horizontalCenter: parent.horizontalCenter

            ButtonView {
                objectName: "ellipsis"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 14
                height: filtersViewModel.ellipsisHeight
                imageSystemName: "ellipsis"
                foregroundColorOpacity: 0.6
                hoverForegroundColorOpacity: 0.9
                onTapped: filtersViewModel.toggleEllipsis()
            }
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 14
                height: 2
                color: Theme.separator
            }
            Item {
                width: 1
                height: filtersViewModel.spacerHeight
            }
        }

        Row {
            objectName: "panel"
            visible: filtersViewModel.isExpanded
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            Repeater {
                model: filtersViewModel.chips
                delegate: ButtonView {
                    required property var modelData
                    objectName: "chip-" + modelData.key
                    width: implicitWidth
                    height: implicitHeight
                    imageSystemName: modelData.icon
                    label: modelData.labelKey
                    orientation: OrientationType.Vertical
                    imageSize: 16
                    foregroundColorOpacity: modelData.opacity
                    hoverForegroundColorOpacity: 0.9
                    onTapped: filtersViewModel.toggleFilter(modelData.key)
                }
            }
        }

        Column {
            objectName: "miniChips"
            visible: !filtersViewModel.isExpanded && filtersViewModel.filterCount > 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            Repeater {
                model: filtersViewModel.miniChips
                delegate: ButtonView {
                    id: mini
                    required property var modelData
                    objectName: "mini-" + modelData.key
                    width: 16
                    height: 16
                    imageSystemName: modelData.icon
                    foregroundColorOpacity: 1.0
                    hoverForegroundColorOpacity: 0.9
                    ToolTip.text: modelData.tooltip
                    ToolTip.visible: mini.isHover
                    ToolTip.delay: 500
                    onTapped: filtersViewModel.removeFilter(modelData.key)
                }
            }
        }
    }
}
