import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Account
import Tovrin.Design

// The bar at the top of every account page: a centred title and a round Back button.
Item {
    id: bar
    required property string title
    signal back()

    implicitHeight: 38
    implicitWidth: 320

    Text {
        anchors.fill: parent
        anchors.leftMargin: 52
        anchors.rightMargin: 52
        text: bar.title
        textFormat: Text.PlainText
        font: TovrinFont.font(17, Font.DemiBold)
        color: TovrinColor.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.Heading
        Accessible.name: bar.title
    }

    AccountPressStyle {
        id: backButton
        objectName: "accountBack"
        width: 38
        height: 38
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        Accessible.role: Accessible.Button
        Accessible.name: "Back"
        Accessible.onPressAction: bar.back()
        onClicked: bar.back()

        background: Rectangle {
            radius: width / 2
            color: TovrinColor.softChip
        }
        contentItem: Item {
            TovrinIcon {
                anchors.centerIn: parent
                width: 15
                height: 15
                name: "chevron.left"
                color: TovrinColor.text
            }
        }
    }
}
