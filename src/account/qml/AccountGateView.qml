import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The account's gates: the age confirmation first, then the AI-data notice.
Item {
    id: root
    property string kind: "age"
    implicitWidth: 520
    implicitHeight: 640

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 28
        spacing: 14

        Text {
            text: root.kind === "age" ? "Confirm your age" : "How Tovrin uses AI"
            font: TovrinFont.font(22, Font.DemiBold)
            color: TovrinColor.text
        }
        Text {
            text: root.kind === "age"
                  ? "Enter your date of birth to finish setting up your account."
                  : "Tovrin sends your recordings to its AI service to write notes, decisions and transcripts."
            font: TovrinFont.font(14, Font.Normal)
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        MacTextField {
            id: birthDate
            objectName: "birthDateField"
            visible: root.kind === "age"
            prompt: "YYYY-MM-DD"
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
        Item { Layout.fillHeight: true }
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            MacButtonStyle {
                kind: "secondary"
                text: "Sign out"
                onClicked: AccountStore.startSignOut()
            }
            Item { Layout.fillWidth: true }
            MacButtonStyle {
                kind: "primary"
                text: root.kind === "age" ? "Continue" : "Agree"
                enabled: root.kind !== "age" || /^\d{4}-\d{2}-\d{2}$/.test(birthDate.text)
                onClicked: {
                    if (root.kind === "age")
                        AccountStore.startConfirmAge(Date.fromLocaleString(Qt.locale("C"), birthDate.text, "yyyy-MM-dd"))
                    else
                        AccountStore.acceptAIConsent()
                }
            }
        }
    }
}
