import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.App
import Tovrin.Design
import Tovrin.Account
import Tovrin.Services
import Tovrin.Settings

// The whole content of the main window: one of four screens, with the account sheets over it.
Item {
    id: root
    required property MacRootViewModel model
    // Starts the account's start-up when first shown (the tests leave it off).
    property bool bootstrap: true

    implicitWidth: 1320
    implicitHeight: 880

    Rectangle {
        anchors.fill: parent
        color: TovrinColor.background
    }

    Loader {
        id: content
        objectName: "rootContent"
        anchors.fill: parent
        property int screen: root.model.screen
        // What the start-up benchmark reads to know which screen it timed.
        readonly property string screenName: screen === MacRootViewModel.UpdateRequired ? "updateRequired"
                                           : screen === MacRootViewModel.Permissions ? "permissions"
                                           : screen === MacRootViewModel.Home ? "home"
                                           : "signIn"
        sourceComponent: screen === MacRootViewModel.UpdateRequired ? updateRequired
                       : screen === MacRootViewModel.Permissions ? permissions
                       : screen === MacRootViewModel.Home ? home
                       : signIn
    }

    Component { id: updateRequired; MacUpdateRequiredView {} }
    Component { id: permissions; PermissionsView {} }
    Component { id: home; SignedInPage { navigator: AppServices.navigator; loadsInbox: root.bootstrap } } // qmllint disable unqualified
    Component { id: signIn; AccountView {} }

    // The age or AI-data gate: it cannot be closed from outside, only by passing it.
    Popup {
        id: gateSheet
        objectName: "gateSheet"
        parent: Overlay.overlay
        visible: root.model.gateSheet !== MacRootViewModel.NoGate
        modal: true
        closePolicy: Popup.NoAutoClose
        anchors.centerIn: parent
        width: 520
        height: 640
        padding: 0
        background: Rectangle { color: TovrinColor.background; radius: 12 }
        // Created afresh each time the sheet shows, so the age gate starts with an empty date.
        contentItem: Loader {
            active: gateSheet.visible
            sourceComponent: root.model.gateSheet === MacRootViewModel.AgeGate ? ageGate : consentGate
        }
    }

    Component { id: ageGate; AccountAgeGateView { model: AccountAgeGateViewModel { account: AccountStore } } }
    Component { id: consentGate; AIDataConsentView { model: AIDataConsentViewModel { account: AccountStore } } }

    Popup {
        id: termsSheet
        objectName: "termsSheet"
        parent: Overlay.overlay
        visible: root.model.showsTermsSheet
        modal: true
        closePolicy: Popup.NoAutoClose
        anchors.centerIn: parent
        width: 460
        height: 230
        padding: 0
        background: Rectangle { color: TovrinColor.background; radius: 12 }
        contentItem: Loader {
            active: termsSheet.visible
            sourceComponent: MacTermsUpdateSheet {}
        }
    }

    // Not over the update-required screen.
    SettingsPanel { visible: MacSettings.isOpen && root.model.showsSettingsOverlay }

    Component.onCompleted: {
        if (root.bootstrap)
            AppServices.bootstrapAccount()
    }
}
