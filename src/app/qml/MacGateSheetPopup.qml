import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.App
import Tovrin.Design
import Tovrin.Services

// The age or AI-data gate over the window: it cannot be closed from outside, only by passing it.
// A dialog for its title: a screen reader hears the gate by it (the page draws its own heading).
Dialog {
    id: gateSheet
    required property MacRootViewModel model
    objectName: "gateSheet"
    title: gateSheet.model.gateSheet === MacRootViewModel.AgeGate ? "Your date of birth" : "How Tovrin uses AI"
    header: null
    footer: null
    parent: Overlay.overlay
    visible: true
    modal: true
    // The keyboard goes into the gate: Tab must not walk the window hidden under it.
    focus: true
    closePolicy: Popup.NoAutoClose
    // The gate fills the window: its content scrolls, so its buttons stay in reach.
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    background: Rectangle { color: TovrinColor.background }
    // Made afresh each time the sheet shows, so the age gate starts with an empty date.
    contentItem: Loader {
        readonly property string address: gateSheet.model.gateSheet === MacRootViewModel.AgeGate
                                          ? "qrc:/Tovrin/Account/AccountAgeGateSheet.qml"
                                          : "qrc:/Tovrin/Account/AIDataConsentSheet.qml"
        function make() { setSource(address, { account: AppServices.accountStore }) }
        onAddressChanged: make()
        Component.onCompleted: make()
    }
}
