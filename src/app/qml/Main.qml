import QtQuick
import Tovrin.App
import Tovrin.Design
import Tovrin.Account
import Tovrin.Services

// The main window: its content is the root view over the application's shared objects. A plain
// window, so the signed-out start draws without loading Qt Quick Controls; the controls of
// later screens take the same default font and palette from the style's theme.
Window {
    id: window
    title: "Tovrin"
    width: 1320
    height: 880
    minimumWidth: 960
    minimumHeight: 560
    visible: true
    color: TovrinColor.background

    Component.onCompleted: MainWindow.setWindow(window)

    FirstOpenWindowSize {
        window: window
        width: 1320
        height: 880
    }

    // Settings… (Ctrl+,) while signed in, on the page the panel showed last.
    Shortcut {
        sequences: ["Ctrl+,"]
        context: Qt.ApplicationShortcut
        enabled: AppServices.accountStore.isSignedIn
        onActivated: MacSettings.openLast()
    }

    // Ctrl+W closes the window; what that does to the application is the composition's rule.
    Shortcut {
        sequences: ["Ctrl+W"]
        onActivated: window.close()
    }

    Shortcut {
        sequences: [StandardKey.Quit] // qmllint disable unqualified
        context: Qt.ApplicationShortcut
        onActivated: AppServices.quit()
    }

    MacRootView {
        anchors.fill: parent
        // The window draws while its first screen compiles.
        compilesScreensAhead: true
        model: MacRootViewModel {
            updateRequired: MacUpdater.updateRequired
            recorderIdle: AppServices.recorderIdle
            permissionsDone: PermissionsModel.isDone
            signedIn: AppServices.accountStore.isSignedIn
            needsAgeConfirmation: AppServices.accountStore.needsAgeConfirmation
            needsAIConsent: AppServices.accountStore.needsAIConsent
            hasTermsUpdate: AppServices.accountStore.hasTermsUpdate
        }
    }
}
