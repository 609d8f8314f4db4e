import QtQuick
import Orvane.Model
import Orvane.Pages

// The auto-changing wallpaper card: the title switch turns the changes on; the options keep the
// strip's card in view, pick from the user's own library, and set the interval.
SettingsCard {
    id: root

    AutoChangingPreferencesViewModel {
        id: section
    }

    Collapsable {
        objectName: "autoChangingSection"
        width: parent.width
        collapsed: section.collapsed
        animatesChange: section.animatesFold
        onToggleRequested: section.collapsed = !section.collapsed
        label: SettingsToggle {
            objectName: "isRandomWallpaper"
            text: qsTr("ui.is_random_pictures")
            checked: Preferences.isRandomWallpaper
            onSwitched: on => section.switchRandomWallpaper(on)
        }

        Column {
            width: parent.width
            spacing: 12
            topPadding: 15

            Divider {
                width: parent.width
            }
            SettingsToggle {
                objectName: "isShowStickyRandomWallpapers"
                width: parent.width
                text: qsTr("sticky auto-changing wallpaper")
                help: qsTr("sticky auto-changing wallpaper")
                checked: Preferences.isShowStickyRandomWallpapers
                onSwitched: on => Preferences.isShowStickyRandomWallpapers = on
            }
            SettingsToggle {
                objectName: "isRandomWallpaperFromLocal"
                width: parent.width
                text: qsTr("ui.random_pictures_from_my_library")
                checked: Preferences.isRandomWallpaperFromLocal
                onSwitched: on => Preferences.isRandomWallpaperFromLocal = on
            }
            Row {
                objectName: "frequencyRow"
                // The picker starts 8 points left of the other rows.
                topPadding: 2
                leftPadding: -8
                bottomPadding: 2
                rightPadding: 2

                SettingsPicker {
                    objectName: "frequency"
                    width: 180
                    model: section.frequencyNames
                    selectedIndex: section.frequencyIndex
                    onChosen: index => section.chooseFrequency(index)
                }
            }
        }
    }
}
