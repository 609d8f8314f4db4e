import QtQuick
import Orvane.Controls

// A settings section that folds away: a header row of the caller's `label` and a chevron, and
// below it the caller's content, which folds to zero height (clipped, taking no clicks) while
// `collapsed` holds. The flag is the caller's: a tap on the header row emits `toggleRequested`
// once, and the caller flips its flag, which this view follows. Only the fold a tap asks for is
// animated here; a change the caller makes by itself takes effect at once, unless the caller
// animates it: a change of `collapsed` made while `animatesChange` holds folds with the default
// animation, as a tap's does.
Item {
    id: root

    property bool collapsed: false
    property bool animatesChange: false
    property alias label: labelSlot.data
    default property alias content: contentColumn.data

    signal toggleRequested()

    implicitHeight: header.height + area.height

    Item {
        id: header
        objectName: "header"
        width: root.width
        // 1 point of padding under the row.
        height: Math.max(labelSlot.childrenRect.height, chevron.height) + 1

        Item {
            id: labelSlot
            objectName: "labelSlot"
            y: (header.height - 1 - height) / 2
            width: childrenRect.width
            height: childrenRect.height
        }
        ButtonView {
            id: chevron
            objectName: "chevron"
            anchors.right: parent.right
            y: (header.height - 1 - height) / 2
            width: 18
            height: 18
            imageSystemName: root.collapsed ? "chevron.down" : "chevron.up"
            foregroundColorOpacity: 0.7
            hoverForegroundColorOpacity: 0.9
            imageSize: 10
            labelFontSize: 11
        }
        TapHandler {
            onTapped: {
                // The caller flips its flag while the signal runs: that change is the animated one.
                area.animatesFold = true;
                root.toggleRequested();
                area.animatesFold = false;
            }
        }
    }
    Item {
        id: area
        objectName: "contentArea"
        y: header.height
        width: root.width
        height: root.collapsed ? 0 : contentColumn.implicitHeight
        clip: true
        enabled: !root.collapsed

        property bool animatesFold: false

        Behavior on height {
            enabled: area.animatesFold || root.animatesChange
            NumberAnimation {
                duration: Theme.animationDuration
                easing.type: Theme.animationEasing
            }
        }
        Column {
            id: contentColumn
            width: parent.width
            spacing: Theme.spacing
        }
    }
}
