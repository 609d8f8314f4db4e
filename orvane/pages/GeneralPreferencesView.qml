import QtQuick
import QtQuick.Layouts
import Orvane.Controls
import Orvane.Model
import Orvane.Pages

// The general card: one picture for every screen, the taskbar entry ("Dock icon"), starting at
// login, and automatic updates beside the update button.
SettingsCard {
    id: root

    GeneralPreferencesViewModel {
        id: general
    }

    SettingsToggle {
        objectName: "isSetWallpaperForScreens"
        width: parent.width
        text: qsTr("ui.is_set_for_multiple_desktops")
        help: qsTr("ui.is_set_for_multiple_desktops")
        checked: Preferences.isSetWallpaperForScreens
        onSwitched: on => Preferences.isSetWallpaperForScreens = on
    }
    SettingsToggle {
        objectName: "isShowIconInDock"
        width: parent.width
        text: qsTr("Show icon in dock")
        checked: Preferences.isShowIconInDock
        onSwitched: on => general.switchShowIconInDock(on)
    }
    SettingsToggle {
        objectName: "launchAtLogin"
        width: parent.width
        text: qsTr("ui.launch_at_login")
        checked: general.launchAtLogin
        onSwitched: on => general.switchLaunchAtLogin(on)
    }
    // Automatic updates beside the update button, one row with a one-line label, when both fit at
    // their full length. Otherwise the button goes under the toggle's text, so that neither is cut
    // short: in the popover's 256-point card that is every language we ship, as the row needs
    // about 300 points in English ("Update automatically" + "Check for Updates…") and 347 in
    // German (the longest); only a wider card shows the single row.
    GridLayout {
        id: updates
        objectName: "updatesRow"

        readonly property bool sideBySide: updatesToggle.implicitWidth + columnSpacing + updateButton.implicitWidth
                                           <= width

        width: parent.width
        columns: sideBySide ? 2 : 1
        columnSpacing: Theme.spacing
        rowSpacing: 4

        SettingsToggle {
            id: updatesToggle
            objectName: "isUpdatesAutomatically"
            Layout.fillWidth: true
            text: qsTr("ui.updates_automatically")
            help: qsTr("ui.updates_automatically")
            maximumLineCount: 1
            checked: Preferences.isUpdatesAutomatically
            onSwitched: on => Preferences.isUpdatesAutomatically = on
        }
        SettingsButton {
            id: updateButton
            objectName: "updateButton"
            Layout.leftMargin: updates.sideBySide ? 0 : updatesToggle.textIndent
            text: qsTr(general.updateButtonKey)
            onClicked: general.checkForUpdates()
        }
    }
}
