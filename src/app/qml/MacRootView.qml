import QtQuick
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
    // Compiles a screen on the engine's thread and makes it once compiled, so the window draws
    // meanwhile; the screen it replaces stays until then (the window sets it, the tests leave
    // it off and get each screen at once).
    property bool compilesScreensAhead: false

    implicitWidth: 1320
    implicitHeight: 880

    Rectangle {
        anchors.fill: parent
        color: TovrinColor.background
    }
    FocusReveal {}

    // Until the first screen is made: the signed-in shell's sidebar and separator where the
    // home screen draws them, so the window's first frames already have its layout. Made only
    // while the home screen is the one coming, and by address, so a signed-out start neither
    // loads nor makes it.
    Item {
        id: outline
        objectName: "shellOutline"
        anchors.fill: parent
        visible: content.item === null && content.screen === MacRootViewModel.Home
        Loader {
            id: outlinePanel
            height: parent.height
            active: outline.visible
            source: "qrc:/Tovrin/App/SidebarPanel.qml"
        }
        Rectangle {
            visible: outlinePanel.item !== null
            x: outlinePanel.width
            width: 1
            height: parent.height
            color: TovrinColor.separator
        }
    }

    Loader {
        id: content
        objectName: "rootContent"
        anchors.fill: parent
        property int screen: root.model.screen
        // The screen's name: the start-up benchmark reads it to know which screen it timed, and
        // the fonts a start keeps for the next one are kept under it.
        readonly property string screenName: screen === MacRootViewModel.UpdateRequired ? "updateRequired"
                                           : screen === MacRootViewModel.Permissions ? "permissions"
                                           : screen === MacRootViewModel.Home ? "home"
                                           : "signIn"
        // Screens are loaded by address: written inline here, every screen's types (the
        // signed-in shell, its lists, ...) would load with the window, shown or not.
        // The home view's model lives as long as the home view it was made for.
        property HomeViewModel homeModel: null
        // The screen last asked for: the model's first answer arrives while the window is being
        // made and completion asks again, which must not make the same screen a second time.
        property int shownScreen: -1
        // The compilation a screen waits for, when the view compiles ahead.
        property Component compiling: null
        function show() {
            if (screen === shownScreen)
                return
            shownScreen = screen
            const address = root.model.screenAddress(screen)
            const compiled = root.compilesScreensAhead ? Qt.createComponent(address, Component.Asynchronous, content) : null
            if (compiled && compiled.status === Component.Loading) {
                compiling = compiled
                compiled.statusChanged.connect(function () {
                    // A later screen took its place meanwhile.
                    if (content.compiling !== compiled)
                        return
                    content.compiling = null
                    content.make(address)
                    compiled.destroy()
                })
                return
            }
            compiling = null
            make(address)
            // Kept until the loader holds its own reference to the compiled screen.
            if (compiled)
                compiled.destroy()
        }
        function make(address: url) {
            const previousHomeModel = homeModel
            homeModel = null
            if (shownScreen === MacRootViewModel.Home) {
                homeModel = homeModelComponent.createObject(content)
                setSource(address, { navigator: AppServices.navigator, loadsInbox: root.bootstrap,
                                     model: homeModel })
            } else if (shownScreen === MacRootViewModel.SignIn) {
                setSource(address, { account: AppServices.accountStore,
                                     firstFramePending: AppServices.firstScreenPending })
            } else {
                setSource(address)
            }
            if (previousHomeModel)
                previousHomeModel.destroy()
        }
        Component { id: homeModelComponent; HomeViewModel {} }
        // The sign-in page, told when the window's first frame with it is shown.
        property Item signInView: null
        onLoaded: signInView = shownScreen === MacRootViewModel.SignIn ? item as Item : null
        Binding {
            target: content.signInView
            property: "firstFramePending"
            value: AppServices.firstScreenPending
            when: content.signInView !== null
        }
        onScreenChanged: show()
        Component.onCompleted: show()
    }

    // The sheets and the settings panel are made when first shown, not with the window, and
    // their contents are loaded by address (/Tovrin/<Area>/<File>.qml) for the same reason.
    // The age or AI-data gate: it cannot be closed from outside, only by passing it.
    Loader {
        active: root.model.gateSheet !== MacRootViewModel.NoGate
        // By address: the sheet's controls load when it is first shown.
        Component.onCompleted: setSource("qrc:/Tovrin/App/MacGateSheetPopup.qml", { model: root.model })
    }

    Loader {
        active: root.model.showsTermsSheet
        source: "qrc:/Tovrin/App/MacTermsSheetPopup.qml"
    }

    // Not over the update-required screen. Once made it stays, so it closes with its own fade.
    Loader {
        id: settingsOverlay
        property bool made: false
        anchors.fill: parent
        active: root.model.showsSettingsOverlay && (MacSettings.isOpen || made)
        onLoaded: made = true
        // By address, handed the settings' services as it is made.
        Component.onCompleted: setSource("qrc:/Tovrin/Settings/MacSettingsOverlay.qml",
                                         { services: AppServices.settingsServices })
        Binding {
            target: settingsOverlay.item
            property: "signedIn"
            value: root.model.signedIn
        }
    }

    Component.onCompleted: {
        if (root.bootstrap)
            AppServices.bootstrapAccount()
    }
}
