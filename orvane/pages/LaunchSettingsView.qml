import QtQuick
import Orvane.Model
import Orvane.Pages

// The launch window's row of settings: starting at login, the taskbar entry and the interface
// language, behaving exactly like their twins on the settings page.
Item {
    id: root

    implicitHeight: row.implicitHeight

    GeneralPreferencesViewModel {
        id: general
    }
    LanguagePicker {
        id: picker
    }

    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 20

        SettingsToggle {
            objectName: "launchAtLogin"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("ui.launch_at_login")
            checked: general.launchAtLogin
            onSwitched: on => general.switchLaunchAtLogin(on)
        }
        SettingsToggle {
            objectName: "isShowIconInDock"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Show icon in dock")
            checked: Preferences.isShowIconInDock
            onSwitched: on => general.switchShowIconInDock(on)
        }
        // The picker sits in a 140-point frame, 2 points inside it at the top, bottom and
        // trailing edge and reaching 8 points past its leading edge.
        Item {
            objectName: "languagePickerFrame"
            anchors.verticalCenter: parent.verticalCenter
            width: 140
            height: languagePicker.implicitHeight + 4

            SettingsPicker {
                id: languagePicker
                objectName: "languagePicker"
                x: -8
                y: 2
                width: parent.width + 8 - 2
                model: picker.names
                selectedIndex: picker.currentIndex
                onChosen: index => picker.choose(index)
            }
        }
    }
}
