pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Controls
import Orvane.Shell

// The banner presenter over the popover's pages: the centre's notification in its banner, hung
// from the top, sliding in while the centre shows it and out when it no longer does, and
// following a drag until the view model says whether the drag dismissed it.
Item {
    id: root

    // The centre presented; the shared one unless a test hands in its own.
    property alias space: presenter.space
    // How far a drag in progress has moved the pointer, and the banner from its place.
    property real dragTranslation: 0
    property real dragShift: 0

    NotificationPresenterViewModel {
        id: presenter
    }

    Item {
        id: slot
        objectName: "bannerSlot"

        readonly property real restY: presenter.topPadding
        // Fully above the popover's top edge, shadow included.
        readonly property real hiddenY: -height - 2 * presenter.shadowRadius

        width: presenter.bannerWidth
        height: banner.implicitHeight
        x: Math.round((root.width - width) / 2)
        y: (presenter.shown ? restY : hiddenY) + root.dragShift
        // Drawn while on its way in, on screen or on its way out.
        visible: presenter.hasNotif && y > hiddenY
        // A banner on its way out takes no taps and no drags.
        enabled: presenter.shown

        Behavior on y {
            enabled: !drag.active
            NumberAnimation {
                duration: presenter.animationDuration
                easing.type: presenter.animationEasing
            }
        }

        NotificationView {
            id: banner
            objectName: "banner"
            width: presenter.bannerWidth
            space: presenter.space
            title: presenter.notif.title
            subtitle: presenter.notif.subtitle
            content: presenter.notif.content
            launchImage: presenter.notif.launchImage
            actionTitle: presenter.notif.actionTitle
            actionImage: presenter.notif.actionImage

            // The shadow needs a shader; the software scene graph draws the banner without it.
            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: BlurEffect {
                radius: presenter.shadowRadius
                shadow: true
                shadowColor: presenter.shadowColor
            }
        }

        DragHandler {
            id: drag
            target: null
            xAxis.enabled: false
            onTranslationChanged: {
                root.dragTranslation = translation.y;
                root.dragShift = presenter.dragOffset(translation.y);
            }
            onActiveChanged: {
                if (!active) {
                    presenter.endDrag(root.dragTranslation);
                    root.dragTranslation = 0;
                    root.dragShift = 0;
                }
            }
        }
    }
}
