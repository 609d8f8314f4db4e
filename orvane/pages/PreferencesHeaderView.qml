import QtQuick
import Orvane.Controls
import Orvane.Pages

// The settings page's header: the product's name, the version with the update state beside it,
// and the build-date line. A tap anywhere on it closes the popover and checks for updates.
Item {
    id: root

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    PreferencesHeaderViewModel {
        id: header
    }

    Row {
        id: row
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.spacing

        Item {
            width: 30
            height: 1
        }
        Text {
            objectName: "title"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Orvane")
            color: Theme.text
            font: Theme.font("Lexend-Regular", 30)
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.spacing

            Row {
                spacing: Theme.spacing
                Text {
                    objectName: "version"
                    text: qsTr("v%1").arg(header.version)
                    color: Theme.text
                    font.pixelSize: Theme.captionSize
                }
                Text {
                    objectName: "updateState"
                    visible: header.updateState !== PreferencesHeaderViewModel.None
                    text: qsTr(header.updateStateKey)
                    color: Theme.red
                    font.pixelSize: Theme.captionSize

                    Rectangle {
                        objectName: "underline"
                        visible: header.isUpdateStateUnderlined
                        width: parent.width
                        height: 1
                        y: parent.height
                        color: Theme.red
                    }
                }
            }
            Text {
                objectName: "buildDate"
                text: qsTr("20230322")
                color: Theme.text
                font.pixelSize: 6
            }
        }
    }
    TapHandler {
        onTapped: header.checkForUpdatesTapped()
    }
}
