import QtQuick
import Orvane.Controls
import Orvane.Model
import Orvane.Pages

// The storage card: the picture library folder (choose another, show it in the file manager), the
// disk space it takes, and the switch that imports pictures put into it.
SettingsCard {
    id: root

    StoragePreferencesViewModel {
        id: storage
    }

    Column {
        width: parent.width
        spacing: 8

        Row {
            spacing: Theme.spacing
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("ui.picture_library_location")
                color: Theme.text
                font.pixelSize: 12
            }
            SettingsButton {
                objectName: "selectFolder"
                text: qsTr("ui.select")
                onClicked: storage.chooseFolder()
            }
        }
        Item {
            id: chip
            objectName: "folderChip"
            width: parent.width
            height: chipRow.implicitHeight + 6

            Row {
                id: chipRow
                x: 4
                y: 3
                spacing: 5
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "opticaldiscdrive"
                    size: 12
                    color: Theme.text
                }
                Text {
                    objectName: "folderPath"
                    width: chip.width - 8 - 17
                    text: storage.directory
                    // A folder's name is shown as it is, never read as markup.
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.pixelSize: Theme.captionSize
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
            }
            Rectangle {
                objectName: "outline"
                anchors.fill: parent
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: chipHover.hovered ? Theme.text : Theme.gray
            }
            HoverHandler {
                id: chipHover
            }
            TapHandler {
                onTapped: storage.openFolder()
            }
        }
        Text {
            objectName: "folderError"
            width: parent.width
            visible: storage.folderError !== ""
            text: storage.folderError
            textFormat: Text.PlainText // it holds the folder's path
            color: Theme.red
            font.pixelSize: Theme.captionSize
            wrapMode: Text.Wrap
        }
        Row {
            Text {
                text: qsTr("ui.picture_library_disk_usage")
                color: Theme.text
                font.pixelSize: Theme.captionSize
            }
            Text {
                objectName: "diskUsage"
                text: storage.sizeText
                color: Theme.text
                font.pixelSize: Theme.captionSize
            }
        }
    }
    SettingsToggle {
        objectName: "importSwitch"
        width: parent.width
        text: qsTr("ui.import_local_self_added_pictures")
        checked: Preferences.isImportImageFromDesktopImageDirectory
        onSwitched: on => storage.switchImport(on)
    }
}
