import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The bottom page of the signed-in window until the home screen takes its place.
Item {
    id: root

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Text {
            text: "Tovrin"
            font: TovrinFont.font(26, Font.DemiBold)
            color: TovrinColor.text
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: AccountStore.email
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.Normal)
            color: TovrinColor.secondaryText
            Layout.alignment: Qt.AlignHCenter
        }
        MacButtonStyle {
            kind: "secondary"
            text: "Sign out"
            onClicked: AccountStore.startSignOut()
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
