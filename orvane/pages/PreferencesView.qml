import QtQuick
import Orvane.Controls
import Orvane.Feed
import Orvane.Pages

// The popover's settings page (route "Preferences"): the header fixed at the top, the section
// cards and the footer line scrolling beneath it, the quit and about-us bar at the bottom, and the
// back button over the top leading corner. The sections are built afresh each time the route is
// opened; while it stays open, a page made again shows them as they were.
Rectangle {
    id: root

    color: Theme.background

    PreferencesViewModel {
        id: page
    }

    Column {
        anchors.fill: parent

        Item {
            objectName: "column"
            width: parent.width
            height: parent.height - bottomBar.height

            PreferencesHeaderView {
                id: header
                objectName: "PreferencesHeaderView"
                x: 12
                y: 15
                width: parent.width - 24
            }
            Flickable {
                id: scroller
                objectName: "scroller"
                x: 12
                y: header.y + header.height + 20
                width: parent.width - 24
                height: parent.height - y
                clip: true
                contentWidth: width
                contentHeight: sections.implicitHeight
                boundsBehavior: Flickable.StopAtBounds

                // Where the page is scrolled lives with its route, as its sections' folds do: a
                // page made again while the settings stay open shows the place the last one
                // showed. Positions before that place is put back are not the user's.
                property bool placed: false
                onContentYChanged: {
                    if (placed)
                        page.pageState.contentOffset = contentY;
                }
                Component.onCompleted: {
                    contentY = page.pageState.contentOffset;
                    placed = true;
                }

                Column {
                    id: sections
                    width: scroller.width
                    spacing: 10

                    PictureBarPreferencesView {
                        objectName: "PictureBarPreferencesView"
                        width: parent.width
                    }
                    AutoChangingPreferencesView {
                        objectName: "AutoChangingPreferencesView"
                        width: parent.width
                    }
                    StoragePreferencesView {
                        objectName: "StoragePreferencesView"
                        width: parent.width
                    }
                    GeneralPreferencesView {
                        objectName: "GeneralPreferencesView"
                        width: parent.width
                    }
                    LanguagePreferencesView {
                        objectName: "LanguagePreferencesView"
                        width: parent.width
                    }
                    Item {
                        width: 1
                        height: 20
                    }
                    Text {
                        objectName: "footer"
                        width: parent.width
                        height: 20
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr("ui.copyright")
                        color: Qt.rgba(1, 1, 1, 0.2)
                        font: Theme.font("Lexend-Regular", 13)
                    }
                    Item {
                        width: 1
                        height: 20
                    }
                }
            }
        }
        Rectangle {
            id: bottomBar
            objectName: "bottomBar"
            width: parent.width
            height: Math.max(30, quit.implicitHeight + 30)
            color: Qt.rgba(0, 0, 0, 0.2)

            ButtonView {
                id: quit
                objectName: "quit"
                x: 15
                anchors.verticalCenter: parent.verticalCenter
                label: "ui.quit"
                customLabelFontName: "Lexend-Regular"
                labelFontSize: 13
                onTapped: page.quit()
            }
            ButtonView {
                objectName: "aboutUs"
                anchors.right: parent.right
                anchors.rightMargin: 15
                anchors.verticalCenter: parent.verticalCenter
                label: "ui.about_us"
                customLabelFontName: "Lexend-Regular"
                labelFontSize: 13
                onTapped: page.openAboutUs()
            }
        }
    }
    ButtonView {
        id: back
        objectName: "back"
        z: 9
        width: 40
        height: 40
        imageSystemName: "arrowshape.turn.up.backward.circle"
        imageSize: 18
        onTapped: Router.back()

        // Takes the click for itself, so that it does not also reach the header beneath (whose
        // tap checks for updates).
        MouseArea {
            anchors.fill: parent
            onClicked: back.tapped()
        }
    }
}
