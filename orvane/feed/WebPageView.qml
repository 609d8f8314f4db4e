import QtQuick
import QtWebEngine

// The web view of a web list page or web card, transparent where the page is. Made by a Loader
// only while there is a page to show, with its address and script:
//   loader.setSource("WebPageView.qml", { pageUrl: model.url, userScript: model.userScript })
// The script goes in before the address, so that it runs at the creation of the first document.
WebEngineView {
    id: view

    property url pageUrl
    property string userScript

    objectName: "webView"
    backgroundColor: "transparent"

    Component.onCompleted: {
        if (view.userScript !== "") {
            const script = WebEngine.script();
            script.name = "userToken";
            script.sourceCode = view.userScript;
            script.injectionPoint = WebEngineScript.DocumentCreation;
            script.worldId = WebEngineScript.MainWorld;
            script.runOnSubframes = false;
            view.userScripts.insert(script);
        }
        view.url = view.pageUrl;
    }
}
