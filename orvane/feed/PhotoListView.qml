// Not "pragma ComponentBehavior: Bound": the cards are handed to Loaders.
import QtQuick
import QtQuick.Controls
import Orvane.Controls
import Orvane.Feed

// The page of one photo list: its feed as a lazy column of cards under a 94-point space for the
// header band, asking for the next page when the anchor card or the end marker comes into view
// and going back to the top when the feed is refreshed; while the feed has no photos a busy
// indicator or the server-busy view; the filter row and the spinner button in the bottom-left
// corner. Every decision is PhotoListViewModel's.
Item {
    id: root

    required property string listId

    PhotoListViewModel {
        id: feedPage
        listId: root.listId
        shown: root.Window.window !== null && root.Window.window.visible
    }

    Component.onCompleted: feedPage.firstAppear()

    // The pages of web cards scrolled out of view, kept for when they come back; where each card's
    // page was is kept with the list, for a card whose page has gone.
    WebCardPool {
        id: webPool
        keeper: root
        addresses: feedPage.webCardAddresses
    }

    ListView {
        id: list
        objectName: "photoList"
        anchors.fill: parent
        z: -1
        clip: true
        // Cards are made only when they come into view (each asks for its thumbnail then).
        cacheBuffer: 0
        boundsBehavior: Flickable.StopAtBounds
        model: feedPage.feed ? feedPage.feed.photoModel : null

        // Where the page is scrolled lives with its list, as the distance below the top of the
        // header: a page made again shows the place the last one showed. The header takes its
        // height only when first laid out, and the list keeps its contentY when the space above
        // the cards changes (a list that already had cards by then would open with them under the
        // header band; the strip comes and goes): the place is put back each time. Positions the
        // list takes before its header is laid out are not the user's and are not kept.
        // The way back to the top after a refresh is played on that distance too, not on contentY:
        // a target taken before the header was laid out, or before the strip came or went, would
        // leave the list under the header band when played; the positions it passes are not kept.
        readonly property bool laidOut: headerItem !== null && headerItem.height > 0
        property bool placing: false
        property bool returning: false
        property real returningOffset: 0
        function place() {
            if (!laidOut)
                return;
            placing = true;
            contentY = originY + (returning ? returningOffset : feedPage.contentOffset);
            placing = false;
        }
        onContentYChanged: {
            if (laidOut && !placing && !returning)
                feedPage.contentOffset = contentY - originY;
        }
        onLaidOutChanged: place()
        onOriginYChanged: place()
        onReturningOffsetChanged: place()

        header: Column {
            width: list.width

            Item {
                objectName: "topSpacer"
                width: parent.width
                height: 94
            }
            Loader {
                objectName: "ExpandListView"
                width: parent.width
                active: feedPage.showsStrip
                sourceComponent: ExpandListView {
                    id: strip
                    width: list.width
                    model: feedPage.strip
                    cardDelegate: PhotoCardView {
                        feed: strip.model.feed
                    }
                }
            }
        }

        delegate: Item {
            id: entry

            required property string photoId
            required property var type
            required property var link

            width: list.width
            height: 160

            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                sourceComponent: feedPage.isWebEntry(entry.type ?? "") ? webCard : photoCard
            }
            Component {
                id: photoCard
                PhotoCardView {
                    feed: feedPage.feed
                    photoId: entry.photoId
                }
            }
            Component {
                id: webCard
                WebCardView {
                    objectName: "WebCardView"
                    type: entry.type ?? ""
                    link: entry.link ?? ""
                    pool: webPool
                }
            }
            Component.onCompleted: feedPage.loadMoreAtAnchor(entry.photoId)
        }

        footer: Item {
            objectName: "endMarker"
            width: list.width
            height: 1
        }

        Binding {
            target: feedPage
            property: "endMarkerVisible"
            value: list.footerItem !== null && list.footerItem.y + list.footerItem.height > list.contentY
                   && list.footerItem.y < list.contentY + list.height
        }

        // The refresh has already put the kept distance at 0; a list that shows another place
        // plays its way back from there.
        NumberAnimation {
            id: scrollToTop
            target: list
            property: "returningOffset"
            to: 0
            duration: Theme.animationDuration
            easing.type: Theme.animationEasing
            onRunningChanged: {
                if (!running) {
                    list.returning = false;
                    list.place();
                }
            }
        }
        Connections {
            target: feedPage
            function onScrollToTop() {
                scrollToTop.stop();
                const from = list.laidOut ? list.contentY - list.originY : 0;
                if (from <= 0) {
                    list.place();
                    return;
                }
                list.returning = true;
                list.returningOffset = from;
                scrollToTop.from = from;
                scrollToTop.start();
            }
        }
    }

    BusyIndicator {
        objectName: "feedBusy"
        anchors.centerIn: parent
        visible: feedPage.state === PhotoListViewModel.Loading
        running: visible
    }

    Loader {
        anchors.centerIn: parent
        z: 9
        active: feedPage.state === PhotoListViewModel.ServerBusy
        sourceComponent: Column {
            objectName: "serverBusy"
            spacing: Theme.spacing

            Text {
                objectName: "serverBusyRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("ui.sorry_the_server_is_busy_try_again")
                color: Theme.gray
                font: Theme.font("", Theme.bodySize)

                TapHandler {
                    onTapped: feedPage.retryAfterServerBusy()
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Or")
                color: Theme.gray
                font: Theme.font("", 11)
            }
            Text {
                objectName: "serverBusyContact"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Contact us")
                color: Theme.gray
                font: Theme.font("", Theme.bodySize)

                TapHandler {
                    onTapped: feedPage.contactUs()
                }
            }
        }
    }

    Column {
        objectName: "controls"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 8
        z: 10
        spacing: 4

        PhotoFiltersView {
            objectName: "PhotoFiltersView"
            anchors.horizontalCenter: parent.horizontalCenter
            manager: feedPage.feed
            availableWidth: root.width - 16

            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: BlurEffect {
                radius: 3
                shadow: true
                shadowColor: Theme.shadow
            }
        }
        SpinnerButton {
            objectName: "spinner"
            anchors.horizontalCenter: parent.horizontalCenter
            isAnimating: feedPage.feed ? feedPage.feed.loading : false
            onTapped: feedPage.freshen()

            layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
            layer.effect: BlurEffect {
                radius: 3
                shadow: true
                shadowColor: Theme.shadow
            }
        }
    }
}
