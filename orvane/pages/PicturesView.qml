import QtQuick
import Orvane.Controls
import Orvane.Feed
import Orvane.Pages

// The picture library page (route "Pictures"): a header bar with the back button, the title and
// the folder button, over a column of library cards that scrolls beneath it, the picture added
// last first. The rows follow the library live (PicturesModel); cards are made as they come into
// view.
Rectangle {
    id: root

    color: Theme.libraryBackground

    PicturesViewModel {
        id: page
    }

    ListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        clip: true
        spacing: 0
        boundsBehavior: Flickable.StopAtBounds
        model: PicturesModel {
            id: rows
        }

        // Where the page is scrolled lives with its route: a page made again while the library
        // stays open (the popover lets its content go while closed) shows the place the last one
        // showed. Positions before that place is put back are not the user's.
        property bool placed: false
        onContentYChanged: {
            if (placed)
                page.pageState.contentOffset = contentY - originY;
        }
        Component.onCompleted: {
            contentY = originY + page.pageState.contentOffset;
            placed = true;
        }
        // The first card starts below the header bar.
        header: Item {
            width: list.width
            height: 52
        }
        delegate: Item {
            id: row

            required property string photoId

            width: list.width
            height: card.height

            PictureCardView {
                id: card
                objectName: "card:" + row.photoId
                anchors.horizontalCenter: parent.horizontalCenter
                rows: list.model
                photoId: row.photoId
            }
        }
    }

    Rectangle {
        objectName: "headerBar"
        z: 9
        width: parent.width
        height: 52
        color: Theme.background

        Row {
            anchors.fill: parent
            anchors.margins: 8
            spacing: 0

            ButtonView {
                objectName: "back"
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 18
                imageSystemName: "chevron.left"
                alignment: Qt.AlignLeft | Qt.AlignVCenter
                onTapped: Router.back()
            }
            Text {
                objectName: "title"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 60
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("ui.my_pictures")
                color: Qt.rgba(1, 1, 1, 0.7)
                font.pixelSize: 14
                elide: Text.ElideRight
            }
            ButtonView {
                objectName: "folder"
                anchors.verticalCenter: parent.verticalCenter
                width: 30
                height: 18
                imageSystemName: "folder"
                alignment: Qt.AlignRight | Qt.AlignVCenter
                onTapped: page.openFolder()
            }
        }
    }
}
