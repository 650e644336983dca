import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Tovrin.Account
import Tovrin.Design
import Tovrin.Settings

// One legal document of the web application, shown inside the panel. When it cannot be loaded
// (no connection, an aborted load, a minute without an answer) the view is hidden and the
// document's public address is offered in the browser instead.
Item {
    id: pane
    objectName: "settingsLegalPane"
    property string pageId: ""
    readonly property MacLegalPageModel model: MacLegalPageModel { page: pane.pageId }
    // The panel's corner radius inside its one-point outline.
    readonly property real cornerRadius: 13
    readonly property bool rounded: GraphicsInfo.api !== GraphicsInfo.Software

    Accessible.role: Accessible.Pane
    Accessible.name: pane.model.title

    // The web view comes by address, so the web engine loads with the first legal page shown.
    // It meets the panel's rounded lower right corner: drawn through a mask that rounds that
    // corner alone. The software renderer draws no shader effects, and the panel's own clip is
    // square there.
    WebViewLoader {
        id: web
        objectName: "legalWebView"
        anchors.fill: parent
        anchors.topMargin: 36
        opacity: pane.model.failed ? 0 : 1
        wanted: String(pane.model.url) !== ""
        Component.onCompleted: load("qrc:/Tovrin/Settings/resources/SettingsLegalWebViewHost.qml", { legal: pane.model })
    }
    ShaderEffectSource {
        id: webTexture
        anchors.fill: web
        visible: false
        sourceItem: pane.rounded ? web : null
        hideSource: pane.rounded
    }
    OpacityMask {
        objectName: "legalWebViewCorner"
        anchors.fill: web
        visible: pane.rounded
        opacity: web.opacity
        source: webTexture
        maskSource: corner
    }
    // The other corners reach past the mask.
    Item {
        id: corner
        anchors.fill: web
        visible: false
        Rectangle {
            x: -pane.cornerRadius
            y: -pane.cornerRadius
            width: parent.width + pane.cornerRadius
            height: parent.height + pane.cornerRadius
            radius: pane.cornerRadius
            color: TovrinColor.text
        }
    }

    AccountSpinner {
        objectName: "legalLoading"
        visible: pane.model.loading && !pane.model.failed
        color: TovrinColor.secondaryText
        anchors.horizontalCenter: parent.horizontalCenter
        y: 36 + (pane.height - 36 - height) / 2
    }

    ColumnLayout {
        objectName: "legalFailure"
        visible: pane.model.failed
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 18
        spacing: 12

        Text {
            objectName: "legalFailureText"
            text: pane.model.failureText
            textFormat: Text.PlainText
            font: MacType.body
            color: TovrinColor.secondaryText
            horizontalAlignment: Text.AlignHCenter
            Layout.alignment: Qt.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MacButtonStyle {
            objectName: "legalBrowserLink"
            kind: "secondary"
            text: "Open in browser"
            enabled: String(pane.model.browserURL) !== ""
            Layout.alignment: Qt.AlignHCenter
            Accessible.role: Accessible.Link
            Accessible.name: text
            onClicked: pane.model.openInBrowser()
        }
    }

    // Without a configured address there is nothing to load.
    Component.onCompleted: if (String(pane.model.url) === "") pane.model.failedToLoad()
}
