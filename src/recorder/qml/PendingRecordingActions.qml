import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// After a failed save: try again, or sign in first when the account was lost meanwhile.
ColumnLayout {
    id: actions
    property string purposeTitle: "Meeting"
    property bool needsSignIn: false
    signal retry()
    signal signIn()

    spacing: 6
    MacButtonStyle {
        id: actionButton
        objectName: "pendingRecordingAction"
        Layout.alignment: Qt.AlignHCenter
        kind: "primary"
        text: (actions.needsSignIn ? "Sign in to save " : "Retry saving ") + actions.purposeTitle.toLowerCase()
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: actionButton.clicked()
        onClicked: actions.needsSignIn ? actions.signIn() : actions.retry()
    }
    Row {
        Layout.alignment: Qt.AlignHCenter
        spacing: 5
        TovrinIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 13
            height: 13
            name: "lock.shield"
            color: TovrinColor.secondaryText
        }
        Text {
            text: "Your audio is safe on this device."
            textFormat: Text.PlainText
            font: TovrinFont.font(13)
            color: TovrinColor.secondaryText
        }
    }
}
