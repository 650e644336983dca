import QtQuick
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Account

// Asks to accept a newer version of the terms; "Not now" hides this version on this computer.
MacSheet {
    id: sheet
    required property AccountStore account
    property MacTermsUpdateSheetModel model: MacTermsUpdateSheetModel { account: sheet.account }
    title: model.title
    closeTitle: "Not now"
    implicitWidth: 460
    implicitHeight: 230
    onClose: model.notNow()

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 18
        anchors.bottomMargin: 18
        spacing: 12
        Text {
            text: sheet.model.text
            textFormat: Text.PlainText
            font: MacType.body
            color: TovrinColor.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            visible: sheet.model.failed
            text: "Couldn't save that. Check your connection and try again."
            font: MacType.detail
            color: TovrinColor.systemRed
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: [
        Item { Layout.fillWidth: true },
        MacButtonStyle {
            kind: "secondary"
            text: "Read the Terms"
            onClicked: sheet.model.readTerms()
        },
        MacButtonStyle {
            objectName: "agreeButton"
            kind: "primary"
            text: sheet.model.saving ? "Saving…" : "Agree"
            onClicked: sheet.model.agree()
        }
    ]
    Keys.onReturnPressed: model.agree()
    Keys.onEnterPressed: model.agree()
}
