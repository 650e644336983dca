import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.App
import Tovrin.Design
import Tovrin.Services

// The updated terms over the window, until they are accepted.
Popup {
    id: termsSheet
    objectName: "termsSheet"
    parent: Overlay.overlay
    visible: true
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    width: 460
    height: 230
    padding: 0
    background: MacSheetBackground {}
    contentItem: Loader {
        Component.onCompleted: setSource("qrc:/Tovrin/Account/MacTermsUpdateSheet.qml",
                                         { account: AppServices.accountStore })
    }
}
