import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The sign-in controls in their states, for the screens test.
Rectangle {
    width: 900
    height: 560
    color: TovrinColor.background

    GridLayout {
        anchors.fill: parent
        anchors.margins: 24
        columns: 2
        columnSpacing: 32
        rowSpacing: 14

        AccountAuthTextField { objectName: "emailField"; label: "Email address"; kind: "email"; field: AccountAuthField.Email; Layout.fillWidth: true }
        AccountAuthButton { title: "Continue with Apple"; style: "primary"; providerIcon: "apple"; Layout.fillWidth: true }
        AccountAuthTextField { label: "Email address"; kind: "email"; field: AccountAuthField.Email; text: "ann@example.com"; Layout.fillWidth: true }
        AccountAuthButton { title: "Continue with Google"; style: "secondary"; providerIcon: "google"; Layout.fillWidth: true }
        AccountAuthTextField { objectName: "passwordField"; label: "Password"; kind: "password"; field: AccountAuthField.Password; text: "secret words"; Layout.fillWidth: true }
        AccountAuthButton { title: "Continue with Outlook"; style: "secondary"; providerIcon: "microsoft"; Layout.fillWidth: true }
        AccountAuthTextField { label: "Confirm password"; kind: "newPassword"; field: AccountAuthField.Confirm; focusField: AccountAuthField.Confirm; Layout.fillWidth: true }
        AccountAuthButton { objectName: "logInButton"; title: "Log in"; style: "outline"; Layout.fillWidth: true }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            AccountFieldHint { text: "At least 8 characters"; Layout.fillWidth: true }
            AccountFieldHint { text: "Passwords do not match"; isError: true; Layout.fillWidth: true }
        }
        AccountAuthButton { objectName: "busyButton"; title: "Waiting for Google"; style: "secondary"; providerIcon: "google"; busy: true; Layout.fillWidth: true }
        AccountBirthDateField { Layout.fillWidth: true }
        AccountAuthButton { objectName: "longButton"; title: "A very long button title that cannot fit on one line at all"; style: "primary"; Layout.fillWidth: true }
    }
}
