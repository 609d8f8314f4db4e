import QtQuick
import Orvane.Model
import Orvane.Pages

// The notch card: the title switch hides the notch (pictures whose top band is black); its one
// option limits that to the built-in screen. Each switch sets the current pictures again at once.
SettingsCard {
    id: root

    NotchPreferencesViewModel {
        id: section
    }

    Collapsable {
        objectName: "notchSection"
        width: parent.width
        collapsed: section.collapsed
        animatesChange: section.animatesFold
        onToggleRequested: section.collapsed = !section.collapsed
        label: SettingsToggle {
            objectName: "makeTheNotchDisappear"
            text: qsTr("Make the notch disappear")
            checked: Preferences.isMakeTheNotchDisappear
            onSwitched: on => section.switchMakeTheNotchDisappear(on)
        }

        Column {
            width: parent.width
            spacing: 12
            topPadding: 15

            Divider {
                width: parent.width
            }
            SettingsToggle {
                objectName: "enableOnMacBookScreenOnly"
                text: qsTr("Enable on MacBook screen only")
                checked: Preferences.isEnableOnMacBookScreenOnly
                onSwitched: on => section.switchEnableOnMacBookScreenOnly(on)
            }
        }
    }
}
