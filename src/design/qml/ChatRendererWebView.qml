import QtQuick
import Tovrin.Design
import QtWebEngine
import QtWebChannel

// The renderer page in a web view. It reads only its own folder: it is served from the
// application's resources through its own scheme, under a profile that refuses every other
// request, and links never navigate it away.
TovrinInlineWebView {
    id: web
    property string markdown
    property bool dark: false
    property real fontSize: 15
    property string mode: "chat"
    property bool secondary: false
    property var timeTarget: null
    property string cacheKey
    readonly property alias coordinator: coordinator

    profile: ChatRendererPage.profile // qmllint disable type
    backgroundColor: "transparent"
    url: ChatRendererPage.url
    webChannel: channel
    settings.javascriptCanOpenWindows: false
    settings.javascriptCanAccessClipboard: false
    settings.localContentCanAccessRemoteUrls: false
    settings.localContentCanAccessFileUrls: false
    settings.localStorageEnabled: false
    settings.pluginsEnabled: false
    settings.errorPageEnabled: false
    settings.navigateOnDropEnabled: false
    settings.focusOnNavigationEnabled: false
    settings.showScrollBars: false

    ChatRendererCoordinator {
        id: coordinator
        webView: web
        onEvaluateScript: (script) => web.runJavaScript(script)
    }

    WebChannel {
        id: channel
        Component.onCompleted: registerObjects({ "tovrin": coordinator.bridge })
    }

    onNavigationRequested: (request) => {
        const link = request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation
        if (!coordinator.allowNavigation(request.url, link))
            request.reject()
    }
    // Links that ask for a new window are treated as activated links; no window is opened.
    onNewWindowRequested: (request) => coordinator.linkActivated(request.requestedUrl)

    function push() {
        coordinator.update(markdown, dark, fontSize, mode, secondary, timeTarget, cacheKey)
    }
    // qmllint disable type
    // (qmllint in Qt 6.4 takes Qt.callLater for a property, not a method)
    onMarkdownChanged: Qt.callLater(push)
    onDarkChanged: Qt.callLater(push)
    onFontSizeChanged: Qt.callLater(push)
    onModeChanged: Qt.callLater(push)
    onSecondaryChanged: Qt.callLater(push)
    onTimeTargetChanged: Qt.callLater(push)
    onCacheKeyChanged: Qt.callLater(push)
    // qmllint enable type
    Component.onCompleted: push()
    Component.onDestruction: coordinator.webView = null
}
