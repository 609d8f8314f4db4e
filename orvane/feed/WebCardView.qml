import QtQuick
import Orvane.Feed

// A web entry of a photo feed (see WebCardModel): a 280 × 160 card showing the transparent web
// page of the entry's link. The feed makes it with the entry's roles:
//   WebCardView { type: model.type; link: model.link }
Item {
    id: root

    property alias type: card.type
    property alias link: card.link

    width: 280
    height: 160

    WebCardModel {
        id: card
        onUrlChanged: loader.setSource(card.hasUrl ? "WebPageView.qml" : "",
                                       { "pageUrl": card.url, "pageType": card.type })
    }

    Loader {
        id: loader
        objectName: "webPage"
        anchors.fill: parent
    }

    Component.onCompleted: card.appear()
}
