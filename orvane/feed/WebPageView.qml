import QtQuick
import QtWebEngine
import Orvane.Feed

// The web view of a web list page or web card, transparent where the page is. Made by a Loader
// only while there is a page to show:
//   loader.setSource("WebPageView.qml", { pageUrl: model.url, pageType: model.type })
// Each main-frame navigation is checked before its document exists: only http and https pages
// load, and the token script is set for that document's own address (WebPagePolicy). Scripts
// cannot open windows; a new window the user asks for with a click goes to the browser, one per
// click (WebPagePolicy). A load that makes no progress for a minute stops (WebPageLoadTimeout).
WebEngineView {
    id: view

    property url pageUrl
    property string pageType

    objectName: "webView"
    backgroundColor: "transparent"
    settings.javascriptCanOpenWindows: false

    WebPagePolicy {
        id: policy
        type: view.pageType
        view: view
    }

    // A load that waits a minute for anything stops, as a request with that time-out would.
    WebPageLoadTimeout {
        objectName: "loadTimeout"
        loading: view.loading
        progress: view.loadProgress
        onExpired: view.stop()
    }

    function prepareFor(url) {
        view.userScripts.clear();
        const source = policy.scriptFor(url);
        if (source === "")
            return;
        const script = WebEngine.script();
        script.name = "userToken";
        script.sourceCode = source;
        script.injectionPoint = WebEngineScript.DocumentCreation;
        script.worldId = WebEngineScript.MainWorld;
        script.runOnSubframes = false;
        view.userScripts.insert(script);
    }

    onNavigationRequested: function(request) {
        if (!request.isMainFrame)
            return;
        if (!policy.mayShow(request.url)) {
            request.reject();
            return;
        }
        view.prepareFor(request.url);
    }

    onNewWindowRequested: function(request) {
        policy.openNewWindow(request.requestedUrl, request.userInitiated);
    }

    Component.onCompleted: {
        view.prepareFor(view.pageUrl);
        view.url = view.pageUrl;
    }
}
