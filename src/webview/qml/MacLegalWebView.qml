import QtQuick
import QtWebEngine
import Tovrin.Design
import Tovrin.Settings

// A legal document of the web application: a plain page with no bridge and no scripts of ours,
// drawn on the panel's own background. Links to another legal document of the same host stay
// in the view; every other clicked link opens in the browser.
WebEngineView {
    id: web
    required property MacLegalPageModel legal

    backgroundColor: TovrinColor.embeddedPageBackdrop
    url: web.legal.url
    settings.javascriptCanOpenWindows: false
    settings.javascriptCanAccessClipboard: false
    settings.errorPageEnabled: false
    settings.navigateOnDropEnabled: false
    settings.focusOnNavigationEnabled: false

    onNavigationRequested: (request) => {
        const clicked = request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation
        if (!web.legal.allowNavigation(request.url, clicked))
            request.reject()
    }
    // A link that asks for a window of its own counts as a clicked link in this view.
    onNewWindowRequested: (request) => {
        if (web.legal.allowNavigation(request.requestedUrl, true))
            web.url = request.requestedUrl
    }
    onLoadingChanged: (info) => {
        if (info.status === WebEngineView.LoadStartedStatus)
            web.legal.started()
        else if (info.status === WebEngineView.LoadSucceededStatus)
            web.legal.finished()
        else if (info.status === WebEngineView.LoadStoppedStatus)
            web.legal.stopped()
        else
            web.legal.failedToLoad()
    }

    Connections {
        target: web.legal
        function onStopRequested() { web.stop() }
    }
}
