import QtQuick
import Tovrin.Design
import Tovrin.WebView
import QtWebEngine
import QtWebChannel

// The renderer page in a web view, for one answer. It reads only its own folder: it is served
// from the application's resources through its own scheme, under a profile that refuses every
// other request, and links never navigate it away.
TovrinInlineWebView {
    id: web
    // The answer shown: its text, tone and view model (which takes the page's height).
    required property ChatRichText answer
    property string markdown: answer.markdown
    property bool dark: answer.dark
    property real fontSize: answer.fontSize
    property string mode: answer.mode
    property bool secondary: answer.secondary
    property var timeTarget: answer.viewModel.effectiveTimeTarget
    property string cacheKey: answer.viewModel.cacheKey
    readonly property alias coordinator: coordinator

    profile: ChatRendererProfile.profile // qmllint disable type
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
        onHeightChanged: web.answer.viewModel.height = height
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
    Component.onCompleted: {
        // The answer's estimate until the page reports its own height.
        coordinator.height = answer.viewModel.height
        push()
    }
    Component.onDestruction: coordinator.webView = null
}
