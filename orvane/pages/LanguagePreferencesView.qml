import QtQuick
import Orvane.Controls
import Orvane.Pages

// The language card: the interface language, each named in the language chosen now.
SettingsCard {
    id: root

    LanguagePicker {
        id: picker
    }

    Row {
        spacing: Theme.spacing
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("language")
            color: Theme.text
            font.pixelSize: 12
        }
        SettingsPicker {
            objectName: "languagePicker"
            width: 140
            model: picker.names
            selectedIndex: picker.currentIndex
            onChosen: index => picker.choose(index)
        }
    }
}
