import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// One calendar provider: its mark, name and status, and the one button that connects,
// reconnects or disconnects it. The texts and states come from the page model's row.
Item {
    id: calendarRow
    required property string providerId
    required property string title
    required property string statusText
    required property string otherAccountText
    required property string buttonTitle
    required property bool buttonIsPrimary
    required property bool busy
    required property bool disabled
    required property bool showsDisconnectLink
    required property bool statusIsGreen
    signal action()
    signal disconnect()

    readonly property bool primary: buttonIsPrimary
    readonly property color labelColor: primary ? TovrinColor.onPrimaryAction : TovrinColor.text

    objectName: "calendarRow-" + providerId
    implicitHeight: Math.max(60, layout.implicitHeight + 20)
    implicitWidth: layout.implicitWidth + 32

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 14

        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            AccountGoogleMark {
                visible: calendarRow.providerId === "google"
                anchors.centerIn: parent
                width: 18
                height: 18
            }
            AccountMicrosoftMark {
                visible: calendarRow.providerId !== "google"
                anchors.centerIn: parent
                width: 16
                height: 16
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                text: calendarRow.title
                textFormat: Text.PlainText
                font: TovrinFont.font(16)
                color: TovrinColor.text
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "calendarStatus"
                text: calendarRow.statusText
                textFormat: Text.PlainText
                font: TovrinFont.font(13)
                color: calendarRow.statusIsGreen ? TovrinColor.success : TovrinColor.secondaryText
                maximumLineCount: 1
                elide: Text.ElideMiddle
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                visible: calendarRow.otherAccountText !== ""
                text: calendarRow.otherAccountText
                textFormat: Text.PlainText
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
                maximumLineCount: 1
                elide: Text.ElideMiddle
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            AbstractButton {
                objectName: "calendarDisconnectLink"
                visible: calendarRow.showsDisconnectLink
                enabled: !calendarRow.disabled
                text: "Disconnect"
                Layout.topMargin: 2
                Accessible.role: Accessible.Link
                Accessible.name: text
                onClicked: calendarRow.disconnect()
                opacity: enabled ? (down ? 0.6 : 1) : 0.5
                contentItem: Text {
                    text: "Disconnect"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13, Font.DemiBold)
                    color: TovrinColor.text
                }
            }
        }
        AccountPressStyle {
            id: mainButton
            objectName: "calendarButton"
            text: calendarRow.buttonTitle
            enabled: !calendarRow.busy && !calendarRow.disabled
            opacity: calendarRow.disabled ? 0.5 : (down ? 0.85 : 1)
            leftPadding: 14
            rightPadding: 14
            implicitHeight: 32
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            Layout.leftMargin: 10
            Accessible.role: Accessible.Button
            Accessible.name: text + ", " + calendarRow.title
            onClicked: calendarRow.action()

            background: Rectangle {
                radius: height / 2
                color: calendarRow.primary ? TovrinColor.primaryAction : TovrinColor.softChip
            }
            contentItem: RowLayout {
                spacing: 6
                AccountSpinner {
                    visible: calendarRow.busy
                    color: calendarRow.labelColor
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                }
                Text {
                    text: mainButton.text
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13.5, Font.DemiBold)
                    color: calendarRow.labelColor
                    maximumLineCount: 1
                }
            }
        }
    }
}
