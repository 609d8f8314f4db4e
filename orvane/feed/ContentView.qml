// Not "pragma ComponentBehavior: Bound": Qt 6.4's Loader refuses to make bound components, and
// this file loads the pages it is handed. Files that hand pages in must leave it out too.
import QtQuick
import Orvane.Controls
import Orvane.Feed

// The popover's content, 280 × 630 points. From the bottom up: the home page, the picture library
// page (route "Pictures"), the download strip, the settings page (route "Preferences"), then the
// banner presenter over everything. A routed page slides in from the trailing edge while the
// Router shows its route and slides out when it no longer does. The pages that later folders
// build (picture library, settings, banner) are handed in by whoever makes the popover:
//   ContentView { picturesPage: PicturesView {} preferencesPage: PreferencesView {} }
Item {
    id: root

    property Component picturesPage: PagePlaceholder {
        title: "PicturesView"
    }
    property Component preferencesPage: PagePlaceholder {
        title: "PreferencesView"
    }
    property Component bannerPresenter: null
    // The header's update dot; the shell binds it to the updater.
    property bool isUpdateAvailable: false

    width: 280
    height: 630
    clip: true

    ContentViewModel {
        shown: root.Window.window !== null && root.Window.window.visible
    }

    component RoutedPage: Item {
        id: page

        required property string route
        property alias sourceComponent: loader.sourceComponent
        readonly property bool shown: Router.current === route
        // 0 in place, 1 beyond the trailing edge.
        property real offset: shown ? 0 : 1

        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        x: offset * width
        // Shown, or still sliding out.
        visible: shown || offset < 1

        Behavior on offset {
            NumberAnimation {
                duration: Theme.animationDuration
                easing.type: Theme.animationEasing
            }
        }
        Loader {
            id: loader
            anchors.fill: parent
            active: page.visible
        }
    }

    HomeView {
        objectName: "HomeView"
        anchors.fill: parent
        isUpdateAvailable: root.isUpdateAvailable
    }
    RoutedPage {
        objectName: "PicturesView"
        route: Router.pictures
        sourceComponent: root.picturesPage
    }
    DesktopImageManagerView {
        objectName: "DesktopImageManagerView"
        anchors.fill: parent
    }
    RoutedPage {
        objectName: "PreferencesView"
        route: Router.preferences
        sourceComponent: root.preferencesPage
    }
    Loader {
        objectName: "BannerPresenter"
        anchors.fill: parent
        sourceComponent: root.bannerPresenter
    }
}
