import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The signed-out page: e-mail and password sign-in, or the browser.
Item {
    id: root
    implicitWidth: 520
    implicitHeight: 640

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 12

        TovrinLogoMark {
            animated: false
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44 * 265 / 237
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: "Sign in to Tovrin"
            font: TovrinFont.font(22, Font.DemiBold)
            color: TovrinColor.text
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
        }
        MacTextField {
            objectName: "emailField"
            prompt: "Email"
            text: AccountStore.email
            onTextChanged: if (AccountStore.email !== text) AccountStore.email = text
            Layout.fillWidth: true
        }
        MacTextField {
            objectName: "passwordField"
            prompt: "Password"
            Component.onCompleted: editor.echoMode = TextInput.Password
            onTextChanged: if (AccountStore.password !== text) AccountStore.password = text
            Layout.fillWidth: true
        }
        Text {
            visible: AccountStore.message !== ""
            text: AccountStore.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: TovrinFont.font(13, Font.Normal)
            color: AccountStore.messageIsError ? TovrinColor.systemRed : TovrinColor.secondaryText
            Layout.fillWidth: true
        }
        MacButtonStyle {
            objectName: "signInButton"
            kind: "primary"
            text: AccountStore.isSigningIn ? "Signing in…" : "Sign in"
            enabled: !AccountStore.isLoading
            onClicked: AccountStore.startSignIn()
            Layout.fillWidth: true
        }
        MacButtonStyle {
            kind: "secondary"
            text: "Continue with Google"
            enabled: !AccountStore.isLoading
            onClicked: AccountStore.startSignInWith("google")
            Layout.fillWidth: true
        }
    }
}
