import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The age gate: the signed-in account confirms its date of birth with the backend. Both
// buttons ignore presses while a confirmation runs.
Item {
    id: root
    required property AccountAgeGateViewModel model

    implicitWidth: 520
    implicitHeight: 640
    Accessible.role: Accessible.Dialog
    Accessible.name: "Your date of birth"

    Rectangle {
        anchors.fill: parent
        color: TovrinColor.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        objectName: "ageGateScroller"
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // A bar, shown for as long as the window is shorter than the content: without it
        // nothing tells that the buttons lie further down.
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: column
            width: Math.min(440, scroller.width) - 48
            x: (scroller.width - width) / 2
            spacing: 22

            TovrinLogoMark {
                animated: false
                Layout.preferredWidth: 31
                Layout.preferredHeight: 31 * 265 / 237
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 60
            }
            Text {
                text: "Your date of birth"
                font: TovrinFont.font(28, Font.DemiBold)
                color: TovrinColor.text
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            AccountBirthDateField {
                objectName: "birthDateField"
                Layout.fillWidth: true
                onSettled: (text) => root.model.settleBirthDate(text)
            }
            AccountAuthButton {
                objectName: "continueButton"
                title: "Continue"
                style: "primary"
                busy: root.model.confirming
                Layout.fillWidth: true
                onClicked: root.model.confirm()
            }
            Text {
                objectName: "statusLine"
                visible: root.model.statusText !== ""
                text: root.model.statusText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: TovrinFont.font(13.5, Font.Normal)
                color: root.model.statusIsError ? AccountColor.accountDangerColor : TovrinColor.secondaryText
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            AccountTextLink {
                objectName: "contactSupportLink"
                title: "Entered your birthday incorrectly? Contact support"
                opensPage: true
                url: AccountLegalLinks.signupHelpURL
                underline: false
                Layout.alignment: Qt.AlignHCenter
            }
            AccountAuthButton {
                objectName: "signOutButton"
                title: "Sign out"
                style: "outline"
                Layout.fillWidth: true
                onClicked: root.model.signOut()
            }
            AccountLegalLine {
                Layout.fillWidth: true
            }
        }
    }
}
