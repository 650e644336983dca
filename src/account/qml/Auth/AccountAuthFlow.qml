import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The signed-out screen: a welcome step with the browser sign-ins, the e-mail sign-in and
// sign-up forms and the password reset, one at a time in one scrolling column. Its rules are
// the model's; every account action is the store's.
Item {
    id: root
    required property AccountAuthFlowModel model
    readonly property AccountStore account: root.model.account

    implicitWidth: 520
    implicitHeight: 760
    Accessible.name: "Sign in"

    Rectangle {
        anchors.fill: parent
        color: TovrinColor.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        clip: true

        Item {
            id: column
            width: Math.min(440, scroller.width)
            x: (scroller.width - width) / 2
            height: Math.max(scroller.height, topBar.height + 8 + stepHost.implicitHeight)

            // Top bar: Back on the forms, an invisible Close on the welcome step.
            AccountPressStyle {
                id: topBar
                objectName: "topBarButton"
                x: 24
                y: 8
                width: 38
                height: 38
                readonly property bool onWelcome: root.model.stepName === "welcome"
                enabled: !onWelcome
                opacity: onWelcome ? 0 : (down ? 0.85 : 1)
                text: onWelcome ? "Close" : "Back"
                Accessible.name: text
                Accessible.role: Accessible.Button
                background: Rectangle { radius: 19; color: TovrinColor.softChip }
                contentItem: Item {
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 15
                        height: 15
                        name: topBar.onWelcome ? "xmark" : "chevron.left"
                        color: TovrinColor.text
                    }
                }
                onClicked: root.model.back()
            }

            // The current step; the others are hidden. A step change fades and scales in.
            Item {
                id: stepHost
                objectName: "authStep"
                x: 24
                y: topBar.y + topBar.height
                width: column.width - 48
                readonly property Item current: root.model.stepName === "signIn" ? signInStep
                                              : root.model.stepName === "create" ? createStep
                                              : root.model.stepName === "forgot" ? forgotStep
                                              : welcomeStep
                implicitHeight: current.implicitHeight
                height: Math.max(implicitHeight, column.height - y)

                Connections {
                    target: root.model
                    function onStepChanged() { entrance.restart() }
                }
                ParallelAnimation {
                    id: entrance
                    NumberAnimation { target: stepHost; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
                    NumberAnimation { target: stepHost; property: "scale"; from: 0.98; to: 1; duration: 400; easing.type: Easing.OutCubic }
                }

                ColumnLayout {
                    id: welcomeStep
                    objectName: "welcomeStep"
                    visible: stepHost.current === welcomeStep
                    anchors.fill: parent
                    spacing: 0
                    Item { Layout.fillHeight: true; Layout.minimumHeight: 48 }
                    TovrinLogoMark {
                        animated: true
                        Layout.preferredWidth: 59
                        Layout.preferredHeight: 59 * 265 / 237
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Text {
                        id: title
                        text: "Welcome to Tovrin"
                        font: TovrinFont.font(28, Font.DemiBold)
                        color: TovrinColor.text
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                        Layout.topMargin: 28
                        // The entrance, once per flow.
                        opacity: root.model.appeared ? 1 : 0
                        transform: Translate {
                            y: root.model.appeared ? 0 : 10
                            Behavior on y { SequentialAnimation { PauseAnimation { duration: 350 } NumberAnimation { duration: 550; easing.type: Easing.OutCubic } } }
                        }
                        Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 350 } NumberAnimation { duration: 550; easing.type: Easing.OutCubic } } }
                    }
                    Item { Layout.fillHeight: true; Layout.minimumHeight: 48 }
                    ColumnLayout {
                        objectName: "providerButtons"
                        spacing: 10
                        enabled: !root.account.isAuthenticating
                        Layout.fillWidth: true
                        opacity: root.model.appeared ? 1 : 0
                        transform: Translate {
                            y: root.model.appeared ? 0 : 18
                            Behavior on y { SequentialAnimation { PauseAnimation { duration: 500 } NumberAnimation { duration: 600; easing.type: Easing.OutBack } } }
                        }
                        Behavior on opacity { SequentialAnimation { PauseAnimation { duration: 500 } NumberAnimation { duration: 450 } } }
                        AccountAuthButton {
                            objectName: "appleButton"
                            title: busy ? "Waiting for Apple" : "Continue with Apple"
                            style: "primary"
                            providerIcon: "apple"
                            busy: root.account.isAppleSigningIn
                            Layout.fillWidth: true
                            onClicked: root.model.startProviderSignIn("apple")
                        }
                        AccountAuthButton {
                            objectName: "googleButton"
                            title: busy ? "Waiting for Google" : "Continue with Google"
                            style: "secondary"
                            providerIcon: "google"
                            busy: root.account.oauthSigningInProvider === "google"
                            Layout.fillWidth: true
                            onClicked: root.model.startProviderSignIn("google")
                        }
                        AccountAuthButton {
                            objectName: "outlookButton"
                            title: busy ? "Waiting for Microsoft" : "Continue with Outlook"
                            style: "secondary"
                            providerIcon: "microsoft"
                            busy: root.account.oauthSigningInProvider === "outlook"
                            Layout.fillWidth: true
                            onClicked: root.model.startProviderSignIn("outlook")
                        }
                        AccountAuthButton {
                            objectName: "signUpButton"
                            title: "Sign up"
                            style: "primary"
                            Layout.fillWidth: true
                            onClicked: root.model.goTo("create")
                        }
                        AccountAuthButton {
                            objectName: "logInButton"
                            title: "Log in"
                            style: "outline"
                            Layout.fillWidth: true
                            onClicked: root.model.goTo("signIn")
                        }
                    }
                    AccountTextLink {
                        objectName: "cancelButton"
                        visible: root.model.showsCancel
                        title: "Cancel"
                        textFont: TovrinFont.font(14, Font.DemiBold)
                        color: TovrinColor.secondaryText
                        underline: false
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 10
                        onActivated: root.model.cancelProviderSignIn()
                    }
                    StatusLine { objectName: "statusLine"; model: root.model; line: root.model.statusText }
                    ContactSupport { model: root.model }
                    AccountLegalLine {
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        Layout.bottomMargin: 12
                    }
                }

                // The other steps are made when first shown: the window's first frame is the
                // welcome step's alone. Once made, a step stays, as its fields' state does.
                StepLoader {
                    id: signInStep
                    objectName: "signInStep"
                    shown: stepHost.current === signInStep
                    sourceComponent: EmailForm {
                        model: root.model // qmllint disable unqualified
                        creating: false
                    }
                }
                StepLoader {
                    id: createStep
                    objectName: "createStep"
                    shown: stepHost.current === createStep
                    sourceComponent: EmailForm {
                        model: root.model // qmllint disable unqualified
                        creating: true
                    }
                }

                StepLoader {
                    id: forgotStep
                    objectName: "forgotStep"
                    shown: stepHost.current === forgotStep
                    sourceComponent: ForgotForm {
                        model: root.model // qmllint disable unqualified
                    }
                }
            }
        }
    }

    Component.onCompleted: root.model.appeared = true

    // ---- Pieces every step uses

    component StepLoader: Loader {
        // Whether this is the current step.
        property bool shown: false
        property bool made: false
        onShownChanged: if (shown) made = true
        Component.onCompleted: if (shown) made = true
        active: shown || made
        visible: shown
        anchors.fill: parent
    }

    component StatusLine: Text {
        required property AccountAuthFlowModel model
        property string line
        visible: line !== ""
        text: line
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font: TovrinFont.font(13.5, Font.Normal)
        color: model.statusIsError ? AccountColor.accountDangerColor : TovrinColor.secondaryText
        Layout.fillWidth: true
        Layout.topMargin: 14
        Accessible.role: Accessible.StaticText
        Accessible.name: line
    }

    component ContactSupport: AccountTextLink {
        required property AccountAuthFlowModel model
        opensPage: true
        objectName: "contactSupportLink"
        visible: model.showsContactSupport
        title: "Contact support"
        url: AccountLegalLinks.signupHelpURL
        Layout.alignment: Qt.AlignHCenter
    }

    // ---- Welcome


    // ---- Password reset

    component ForgotForm: ColumnLayout {
        id: forgot
        required property AccountAuthFlowModel model
        readonly property AccountStore account: forgot.model.account
        spacing: 0
        FormTitle { title: "Reset your password" }
        AccountAuthTextField {
            objectName: "emailField"
            label: "Email address"
            kind: "email"
            field: "email"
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
        StatusLine { objectName: "statusLine"; model: forgot.model; line: forgot.model.statusText }
        Item { Layout.fillHeight: true; Layout.minimumHeight: 28 }
    }

    // ---- E-mail sign-in and sign-up

    component FormTitle: ColumnLayout {
        property string title
        spacing: 0
        Layout.fillWidth: true
        TovrinLogoMark {
            animated: false
            Layout.preferredWidth: 31
            Layout.preferredHeight: 31 * 265 / 237
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
        }
        Text {
            text: parent.title
            font: TovrinFont.font(28, Font.DemiBold)
            color: TovrinColor.text
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
            Layout.topMargin: 22
            Layout.bottomMargin: 32
        }
    }

    component EmailForm: ColumnLayout {
        id: form
        required property AccountAuthFlowModel model
        readonly property AccountStore account: model.account
        property bool creating: false
        spacing: 0

        FormTitle { title: form.creating ? "Create your account" : "Welcome back" }

        ColumnLayout {
            spacing: 20
            Layout.fillWidth: true
            AccountAuthTextField {
                objectName: "emailField"
                label: "Email address"
                kind: "email"
                field: "email"
                focusField: form.model.focusField
                text: form.account.email
                onTextChanged: if (form.account.email !== text) form.account.email = text
                onFocusTaken: form.model.focusField = field
                onSubmitted: form.model.focusField = "password"
                Layout.fillWidth: true
            }
            AccountAuthTextField {
                objectName: "passwordField"
                label: "Password"
                kind: form.creating ? "newPassword" : "password"
                field: "password"
                focusField: form.model.focusField
                enterKeyType: form.creating ? Qt.EnterKeyNext : Qt.EnterKeyGo
                text: form.account.password
                onTextChanged: if (form.account.password !== text) form.account.password = text
                onFocusTaken: form.model.focusField = field
                onSubmitted: {
                    if (form.creating)
                        form.model.focusField = "confirm"
                    else
                        form.model.submit(false)
                }
                Layout.fillWidth: true
            }
            AccountFieldHint {
                objectName: "passwordHint"
                visible: form.creating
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
                field: "confirm"
                focusField: form.model.focusField
                text: form.model.confirmPassword
                onTextChanged: if (form.model.confirmPassword !== text) form.model.confirmPassword = text
                onFocusTaken: form.model.focusField = field
                onSubmitted: form.model.submit(true)
                Layout.fillWidth: true
            }
            AccountFieldHint {
                objectName: "mismatchHint"
                visible: form.creating && form.model.passwordsDiffer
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
        StatusLine { objectName: "statusLine"; model: form.model; line: form.model.statusText }
        ContactSupport { model: form.model; Layout.topMargin: 6 }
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



}
