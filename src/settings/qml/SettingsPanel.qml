import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design
import Tovrin.Services
import Tovrin.Settings

// The settings panel over the main window; it shows the page MacSettings names.
Popup {
    id: panel
    objectName: "settingsPanel"
    property MacNotificationInbox inbox: MacNotificationInbox

    visible: MacSettings.isOpen
    modal: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    readonly property bool onAccount: MacSettings.pageName === "account"
    width: onAccount ? Math.min(640, parent ? parent.width - 48 : 640) : 520
    height: onAccount ? Math.min(820, parent ? parent.height - 48 : 820) : 420
    padding: 0
    onClosed: MacSettings.isOpen = false

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160; easing.type: Easing.OutQuad }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160; easing.type: Easing.OutQuad }
    }

    background: Rectangle { color: TovrinColor.background; radius: 12 }

    contentItem: ColumnLayout {
        spacing: 0

        Loader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: panel.visible
            sourceComponent: panel.onAccount ? accountPage
                             : MacSettings.pageName === "notifications" ? notificationsPage : null
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Item { Layout.fillWidth: true }
            MacButtonStyle {
                objectName: "settingsDone"
                kind: "primary"
                text: "Done"
                onClicked: MacSettings.isOpen = false
            }
        }
    }

    Component {
        id: accountPage
        AccountView { onBack: MacSettings.isOpen = false }
    }

    Component {
        id: notificationsPage
        SettingsNotificationsPage { inbox: panel.inbox } // qmllint disable unqualified
    }
}
