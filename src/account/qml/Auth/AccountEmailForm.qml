import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The e-mail sign-in and sign-up step of the sign-in flow.
ColumnLayout {
    id: form
    required property AccountAuthFlowModel model
    readonly property AccountStore account: model.account
    property bool creating: false
    spacing: 0

    readonly property Item logoPlace: formTitle.logoPlace
    AccountFormTitle { id: formTitle; title: form.creating ? "Create your account" : "Welcome back" }

    ColumnLayout {
        spacing: 20
        Layout.fillWidth: true
        AccountAuthTextField {
            objectName: "emailField"
            label: "Email address"
            kind: "email"
            field: AccountAuthField.Email
            focusField: form.model.focusField
            text: form.account.email
            onTextChanged: if (form.account.email !== text) form.account.email = text
            onFocusTaken: form.model.focusField = field
            onSubmitted: form.model.focusField = AccountAuthField.Password
            Layout.fillWidth: true
        }
        AccountAuthTextField {
            objectName: "passwordField"
            label: "Password"
            kind: form.creating ? "newPassword" : "password"
            field: AccountAuthField.Password
            focusField: form.model.focusField
            enterKeyType: form.creating ? Qt.EnterKeyNext : Qt.EnterKeyGo
            text: form.account.password
            onTextChanged: if (form.account.password !== text) form.account.password = text
            onFocusTaken: form.model.focusField = field
            onSubmitted: {
                if (form.creating)
                    form.model.focusField = AccountAuthField.Confirm
                else
                    form.model.submit(false)
            }
            Layout.fillWidth: true
        }
        AccountFieldHint {
            objectName: "passwordHint"
            shown: form.creating
            text: "At least 8 characters"
            isError: form.model.passwordTooShort
            Layout.fillWidth: true
            Layout.topMargin: -14
        }
        RowLayout {
            visible: !form.creating
            Layout.fillWidth: true
            Layout.topMargin: -8
            Item { Layout.fillWidth: true }
            AccountTextLink {
                objectName: "forgotButton"
                title: "Forgot password?"
                textFont: TovrinFont.font(14, Font.Medium)
                underline: false
                onActivated: form.model.goTo("forgot")
            }
        }
        AccountAuthTextField {
            objectName: "confirmField"
            visible: form.creating
            label: "Confirm password"
            kind: "newPassword"
            field: AccountAuthField.Confirm
            focusField: form.model.focusField
            text: form.model.confirmPassword
            onTextChanged: if (form.model.confirmPassword !== text) form.model.confirmPassword = text
            onFocusTaken: form.model.focusField = field
            onSubmitted: form.model.submit(true)
            Layout.fillWidth: true
        }
        AccountFieldHint {
            objectName: "mismatchHint"
            shown: form.creating && form.model.passwordsDiffer
            text: "Passwords do not match"
            isError: true
            Layout.fillWidth: true
            Layout.topMargin: -14
        }
        // Created afresh each time the sign-up form shows: its text starts empty while the
        // date chosen before stays with the flow.
        Loader {
            id: birthDate
            active: form.creating && form.visible
            visible: active
            sourceComponent: Component { AccountBirthDateField { objectName: "birthDateField" } }
            Layout.fillWidth: true
            Connections {
                target: birthDate.item
                function onSettled(text) { form.model.settleBirthDate(text) }
            }
        }
    }

    AccountAuthButton {
        objectName: "submitButton"
        readonly property bool working: form.creating ? form.account.isCreatingAccount : form.account.isSigningIn
        title: !working ? "Continue" : form.creating ? "Creating account" : "Signing in"
        style: "primary"
        busy: working
        enabled: !form.account.isAuthenticating
        Layout.fillWidth: true
        Layout.topMargin: 26
        onClicked: form.model.submit(form.creating)
    }
    AccountLegalLine {
        visible: form.creating
        Layout.fillWidth: true
        Layout.topMargin: 14
    }
    AccountStatusLine { objectName: "statusLine"; model: form.model; line: form.model.statusText }
    AccountContactSupport { model: form.model; Layout.topMargin: 6 }
    RowLayout {
        spacing: 5
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 22
        Text {
            text: form.creating ? "Already have an account?" : "Don't have an account?"
            font: TovrinFont.font(14.5, Font.Normal)
            color: TovrinColor.secondaryText
        }
        AccountTextLink {
            objectName: "switchButton"
            title: form.creating ? "Log in" : "Sign up"
            textFont: TovrinFont.font(14.5, Font.DemiBold)
            underline: false
            onActivated: form.model.goTo(form.creating ? "signIn" : "create")
        }
    }
    Item { Layout.fillHeight: true; Layout.minimumHeight: 28 }
}
