import QtQuick
import Orvane.Feed

// A web entry of a photo feed (see WebCardViewModel): a 280 × 160 card showing the transparent web
// page of the entry's link. The feed makes it with the entry's roles and its page pool:
//   WebCardView { type: model.type; link: model.link; pool: webPool }
// With a pool the page outlives the card: a card of the same entry coming back into view shows
// it as it was, without loading it again. Without one the card makes its own page.
Item {
    id: root

    property alias type: card.type
    property alias link: card.link
    property WebCardPool pool: null
    property Item page: null

    width: 280
    height: 160

    WebCardViewModel {
        id: card
        onUrlChanged: {
            if (root.pool && card.hasUrl)
                root.page = root.pool.attach(holder, card.url, card.type);
            else
                loader.setSource(card.hasUrl ? "WebPageView.qml" : "",
                                 { "pageUrl": card.url, "pageType": card.type });
        }
    }

    Loader {
        id: loader
        objectName: "webPage"
        anchors.fill: parent
    }
    Item {
        id: holder
        objectName: "webPageHolder"
        anchors.fill: parent
    }

    Component.onCompleted: card.appear()
    Component.onDestruction: {
        if (root.pool && root.page)
            root.pool.detach(root.page);
    }
}
