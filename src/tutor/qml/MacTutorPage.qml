import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Tutor

// The tutor: a web page of the backend under the title "Tutor". The web view comes once the
// account's token is known, and again for every new try; a spinner shows while it loads and a
// failure line with "Try again" when it could not.
Item {
    id: page
    objectName: "tutorPage"
    required property MacTutorPageModel model
    // The page said it ended: the host leaves it.
    signal ended()

    Accessible.role: Accessible.Pane
    Accessible.name: "Tutor"

    function showWebView() {
        const coordinator = page.model.coordinator
        webView.source = ""
        // Loaded by address, so the web engine comes with the first tutor shown.
        if (coordinator && String(page.model.webViewSource) !== "")
            webView.load(page.model.webViewSource, { coordinator: coordinator })
    }

    Connections {
        target: page.model
        function onEnded() { page.ended() }
        function onCoordinatorChanged() { page.showWebView() }
    }
    Component.onCompleted: showWebView()

    Rectangle {
        anchors.fill: parent
        color: TovrinColor.background
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 4
            Layout.bottomMargin: 14
            Text {
                objectName: "tutorTitle"
                text: "Tutor"
                font: TovrinFont.font(28, Font.DemiBold)
                color: TovrinColor.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Item { Layout.fillWidth: true }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 16

            // The page is drawn for a light desktop: in dark it lies on a light panel of its own,
            // its content kept off the panel's edges as the window's margins keep it in light.
            Rectangle {
                id: panel
                objectName: "tutorPanel"
                anchors.fill: parent
                visible: TovrinColor.dark && webView.visible
                radius: 14
                color: TovrinColor.embeddedPageBackdrop
            }

            WebViewLoader {
                id: webView
                objectName: "tutorWebView"
                anchors.fill: parent
                anchors.margins: panel.visible ? 18 : 0
                // A page that could not load leaves its place to the failure line.
                visible: page.model.hasToken && !page.model.failed
            }

            TovrinSpinner {
                objectName: "tutorLoading"
                anchors.centerIn: parent
                running: visible
                visible: page.model.loading && !page.model.failed
                // Over the light panel, the ink drawn on light.
                color: panel.visible ? TovrinColor.inkOnLightFaint : TovrinColor.secondaryText
                Accessible.name: "Loading the tutor"
            }

            ColumnLayout {
                objectName: "tutorFailed"
                anchors.centerIn: parent
                spacing: 12
                visible: page.model.failed

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "The tutor could not load."
                    font: TovrinFont.font(15, Font.Medium)
                    color: TovrinColor.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MacButtonStyle {
                    objectName: "tutorTryAgain"
                    Layout.alignment: Qt.AlignHCenter
                    kind: "secondary"
                    text: "Try again"
                    onClicked: page.model.tryAgain()
                }
            }
        }
    }
}
