import QtQuick
import QtWebEngine
import Tovrin.Design
import QtWebChannel
import Tovrin.Tutor
import Tovrin.WebView

// The tutor's web view, made by TutorWebViewPort (see MacTutorWebView): its own profile; messages
// come through the web channel; clicked links and new windows to other hosts open in the
// browser; only the tutor's own origin may capture the microphone, and no page the camera; file
// inputs open a file dialog.
WebEngineView {
    id: web
    objectName: "tutorWebEngineView"
    // Its coordinator; null once that is gone while the page says goodbye.
    required property MacTutorWebCoordinator coordinator

    anchors.fill: parent
    profile: TutorWebProfile.profile // qmllint disable type
    backgroundColor: TovrinColor.embeddedPageBackdrop
    webChannel: channel
    settings.playbackRequiresUserGesture: false
    settings.javascriptCanAccessClipboard: false
    settings.localContentCanAccessFileUrls: false
    settings.pluginsEnabled: false
    settings.errorPageEnabled: false
    settings.navigateOnDropEnabled: false

    WebChannel {
        id: channel
        Component.onCompleted: registerObjects({ "tovrinTutor": web.coordinator.proxy })
    }

    Connections {
        target: web.coordinator
        function onCaptureAnswered(securityOrigin, granted) {
            web.grantFeaturePermission(securityOrigin, WebEngineView.MediaAudioCapture, granted)
        }
    }

    onUrlChanged: {
        if (web.coordinator)
            web.coordinator.mainFrameChanged()
    }
    onLoadingChanged: (info) => {
        if (!web.coordinator)
            return
        if (info.status === WebEngineView.LoadSucceededStatus)
            web.coordinator.loadFinished(true)
        else if (info.status === WebEngineView.LoadFailedStatus)
            web.coordinator.loadFinished(false)
    }
    onNavigationRequested: (request) => {
        const clicked = request.navigationType === WebEngineNavigationRequest.LinkClickedNavigation
        if (!web.coordinator || !web.coordinator.allowNavigation(request.url, clicked))
            request.reject()
    }
    onNewWindowRequested: (request) => {
        if (web.coordinator && web.coordinator.openInView(request.requestedUrl))
            web.url = request.requestedUrl
    }
    onFeaturePermissionRequested: (securityOrigin, feature) => {
        if (feature === WebEngineView.MediaAudioCapture && web.coordinator)
            web.coordinator.requestMicrophoneCapture(securityOrigin)
        else
            web.grantFeaturePermission(securityOrigin, feature, false)
    }
    onFileDialogRequested: (request) => {
        request.accepted = true
        if (request.mode !== FileDialogRequest.FileModeOpen && request.mode !== FileDialogRequest.FileModeOpenMultiple) {
            request.dialogReject()
            return
        }
        if (!web.coordinator) {
            request.dialogReject()
            return
        }
        web.coordinator.chooseFiles(request.mode === FileDialogRequest.FileModeOpenMultiple, (paths) => {
            if (paths.length > 0)
                request.dialogAccept(paths)
            else
                request.dialogReject()
        })
    }
}
