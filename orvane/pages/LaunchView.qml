import QtQuick
import QtQuick.Layouts
import Orvane.Controls
import Orvane.Pages

// The launch window's content: a "Get started" button over the launch settings row, on a dark
// background. The button records that the user has started and hides the window.
Rectangle {
    id: root

    implicitWidth: 666
    implicitHeight: 480
    color: Theme.background

    LaunchViewModel {
        id: launch
        window: root.Window.window
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.2)
    }
    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        Item {
            Layout.fillHeight: true
        }
        Rectangle {
            id: getStarted
            objectName: "getStarted"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: Math.max(180, title.implicitWidth + 30)
            implicitHeight: Math.max(32, title.implicitHeight + 30)
            radius: height / 2
            color: hover.hovered ? Theme.accentHover : Theme.accent

            Text {
                id: title
                objectName: "getStartedTitle"
                anchors.centerIn: parent
                text: qsTr("Get started")
                color: Qt.rgba(1, 1, 1, hover.hovered ? 1.0 : 0.7)
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            HoverHandler {
                id: hover
            }
            TapHandler {
                onTapped: launch.getStarted()
            }
        }
        Item {
            Layout.fillHeight: true
        }
        LaunchSettingsView {
            objectName: "LaunchSettingsView"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
        }
        Item {
            Layout.fillHeight: true
        }
    }
}
