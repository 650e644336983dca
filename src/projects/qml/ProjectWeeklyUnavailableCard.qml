import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// What the Overview tab shows when it has no weekly progress and the last load failed: the
// sign-in wording when the failure mentions signing in, else the offline wording, and a button
// that loads again. The failure text itself is never shown.
Rectangle {
    id: root
    objectName: "weeklyUnavailableCard"
    property string message
    property bool busy: false
    readonly property bool signIn: root.message.toLowerCase().indexOf("sign in") >= 0
    signal retry()

    radius: 18
    color: TovrinColor.cardRaised
    border.width: 0.7
    border.color: TovrinColor.unavailableCardBorder
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Rectangle {
                width: 36
                height: 36
                radius: 18
                color: TovrinColor.background
                Layout.alignment: Qt.AlignTop
                TovrinIcon {
                    objectName: "weeklyUnavailableIcon"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    name: root.signIn ? "person.crop.circle.badge.exclamationmark" : "wifi.exclamationmark"
                    color: TovrinColor.secondaryText
                }
            }
            ColumnLayout {
                spacing: 5
                Layout.fillWidth: true
                Text {
                    objectName: "weeklyUnavailableTitle"
                    text: root.signIn ? "Sign in to sync weekly progress" : "Weekly progress is offline"
                    font: TovrinFont.font(15, Font.DemiBold)
                    color: TovrinColor.text
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "weeklyUnavailableText"
                    text: root.signIn ? "Weekly progress will appear here after your account reconnects."
                                      : "Your overview is still available. Try refreshing when Tovrin can reach the server."
                    font: TovrinFont.font(15)
                    color: TovrinColor.secondaryText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        AbstractButton {
            id: button
            objectName: "weeklyTryAgain"
            enabled: !root.busy
            implicitHeight: 36
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            leftPadding: 14
            rightPadding: 14
            Accessible.role: Accessible.Button
            Accessible.name: "Try loading weekly progress again"
            Accessible.onPressAction: if (button.enabled) root.retry()
            onClicked: root.retry()
            background: Rectangle {
                radius: height / 2
                color: TovrinColor.primaryAction
                opacity: button.down ? 0.8 : 1
            }
            contentItem: RowLayout {
                    spacing: 8
                    TovrinSpinner {
                        visible: root.busy
                        running: root.busy
                        palette.dark: TovrinColor.onPrimaryAction
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                    }
                    TovrinIcon {
                        visible: !root.busy
                        name: "arrow.clockwise"
                        color: TovrinColor.onPrimaryAction
                        Layout.preferredWidth: 13
                        Layout.preferredHeight: 13
                    }
                    Text {
                        text: root.busy ? "Refreshing" : "Try again"
                        font: TovrinFont.font(15, Font.DemiBold)
                        color: TovrinColor.onPrimaryAction
                    }
            }
        }
    }
}
