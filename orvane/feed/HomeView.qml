// Not "pragma ComponentBehavior: Bound": the list pages are handed to Loaders.
import QtQuick
import QtQuick.Controls
import Orvane.Controls
import Orvane.Feed

// The bottom page of the popover: one page per list (only the current one shown and taking
// input; switching lists cross-fades them), kept alive by list id so that a page keeps its scroll
// position and its loaded photos while hidden and across a refetch of the lists; the header band
// over their top 94 points. Without lists: a busy indicator while they load, else a retry button.
Item {
    id: root

    property bool isUpdateAvailable: false

    HomeViewModel {
        id: home
    }
    ListsModel {
        id: lists
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.5)
    }

    Item {
        id: listsArea
        objectName: "listsArea"
        anchors.fill: parent

        BusyIndicator {
            objectName: "listsBusy"
            anchors.centerIn: parent
            visible: home.state === HomeViewModel.Busy
            running: visible
        }
        Text {
            objectName: "listsRetry"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: home.state === HomeViewModel.Retry
            text: qsTr("ui.sorry_the_server_is_busy_try_again")
            color: Theme.text
            font: Theme.font("", Theme.bodySize)

            TapHandler {
                onTapped: home.retryLists()
            }
        }

        Repeater {
            model: lists

            delegate: Item {
                id: page

                required property string listId
                required property bool isCurrent
                required property int pageKind
                required property string type
                required property var link

                objectName: "page:" + listId
                width: listsArea.width
                height: listsArea.height
                opacity: isCurrent ? 1 : 0
                // Hidden pages are drawn and hit by nothing, but live on.
                visible: opacity > 0
                enabled: isCurrent

                Behavior on opacity {
                    NumberAnimation {
                        duration: Theme.pageFadeDuration
                        easing.type: Easing.OutQuad
                    }
                }

                Loader {
                    anchors.fill: parent
                    sourceComponent: page.pageKind === ListsModel.PhotosPage ? photosPage
                                   : page.pageKind === ListsModel.WebPage ? webPage : null
                }
                Component {
                    id: photosPage
                    PhotoListView {
                        listId: page.listId
                    }
                }
                Component {
                    id: webPage
                    WebListView {
                        objectName: "WebListView"
                        list: ({ "id": page.listId, "type": page.type, "link": page.link })
                    }
                }
            }
        }
    }

    HeaderView {
        objectName: "HeaderView"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: 280
        height: 94
        isUpdateAvailable: root.isUpdateAvailable
    }
}
