import QtQuick
import QtQuick.Layouts
import Tovrin.Settings

// The account's settings: who is signed in, the account's data and the tutor's memory.
ColumnLayout {
    id: pane
    objectName: "settingsAccountPane"
    spacing: 0

    SettingsSection {
        title: "Account"
    }
}
