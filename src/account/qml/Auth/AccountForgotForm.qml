import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The password reset step of the sign-in flow.
ColumnLayout {
    id: forgot
    required property AccountAuthFlowModel model
    readonly property AccountStore account: forgot.model.account
    spacing: 0
    readonly property Item logoPlace: forgotTitle.logoPlace
    AccountFormTitle { id: forgotTitle; title: "Reset your password" }
    AccountAuthTextField {
        objectName: "emailField"
        label: "Email address"
        kind: "email"
        field: AccountAuthField.Email
        focusField: forgot.model.focusField
        enterKeyType: Qt.EnterKeySend
        text: forgot.account.email
        onTextChanged: if (forgot.account.email !== text) forgot.account.email = text
        onFocusTaken: forgot.model.focusField = field
        onSubmitted: forgot.model.sendPasswordReset()
        Layout.fillWidth: true
    }
    AccountAuthButton {
        objectName: "resetButton"
        title: busy ? "Sending" : "Send reset link"
        style: "primary"
        busy: forgot.account.isSendingPasswordReset
        enabled: !forgot.account.isAuthenticating
        Layout.fillWidth: true
        Layout.topMargin: 26
        onClicked: forgot.model.sendPasswordReset()
    }
    AccountStatusLine { objectName: "statusLine"; model: forgot.model; line: forgot.model.statusText }
    Item { Layout.fillHeight: true; Layout.minimumHeight: 28 }
}
