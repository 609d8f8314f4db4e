import QtQuick
import Orvane.Feed
import Orvane.Service

// The page of a list of type "web" or "webapp" (see WebListViewModel): under the 94-point header
// band, a transparent web page of the list's link, made only while there is a page to show.
// The home page makes it with the list as ListsManager publishes it:
//   WebListView { list: { "id": ..., "type": "webapp", "link": ... } }
Item {
    id: root

    required property var list

    WebListViewModel {
        id: page
        listId: root.list.id
        type: root.list.type
        link: root.list.link ?? ""
        currentListId: ListsManager.currentListId
        shown: root.Window.window !== null && root.Window.window.visible
        onUrlChanged: loader.setSource(page.hasUrl ? "WebPageView.qml" : "",
                                       { "pageUrl": page.url, "pageType": page.type })
    }

    Loader {
        id: loader
        objectName: "webPage"
        y: 94
        width: root.width
        height: Math.max(0, root.height - 94)
    }

}
