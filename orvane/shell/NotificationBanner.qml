pragma ComponentBehavior: Bound
import QtQuick
import Orvane.Shell

// What the popover root presents: the banner of the centre's current notification. A presenter
// shows it while `shown` is true and, when it dismisses the banner by itself (a drag), emits
// dismissRequested() so that the centre knows.
Item {
    id: root

    readonly property bool shown: NotificationSpace.isShow

    signal dismissRequested()

    onDismissRequested: NotificationSpace.isShow = false

    implicitWidth: banner.implicitWidth
    implicitHeight: NotificationSpace.hasNotif ? banner.implicitHeight : 0

    NotificationView {
        id: banner
        visible: NotificationSpace.hasNotif
        space: NotificationSpace
        title: NotificationSpace.notif.title
        subtitle: NotificationSpace.notif.subtitle
        content: NotificationSpace.notif.content
        launchImage: NotificationSpace.notif.launchImage
        actionTitle: NotificationSpace.notif.actionTitle
        actionImage: NotificationSpace.notif.actionImage
    }
}
