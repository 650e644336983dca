import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The recording screen's top bar: a back tile at the leading edge under the centred title.
Item {
    id: bar
    signal back()

    implicitHeight: 44
    implicitWidth: 320

    Text {
        anchors.centerIn: parent
        text: "Recording"
        textFormat: Text.PlainText
        font: TovrinFont.font(19, Font.DemiBold)
        color: TovrinColor.text
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    AbstractButton {
        id: backButton
        objectName: "recordingBack"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Back"
        Accessible.onPressAction: bar.back()
        onClicked: bar.back()
        background: Item {
            // A soft warm shadow under the tile.
            Rectangle {
                x: 0
                y: 6
                width: parent.width
                height: parent.height
                radius: 16
                color: TovrinColor.hover
            }
            Rectangle {
                anchors.fill: parent
                radius: 16
                color: TovrinColor.cardRaised
                border.width: 0.85
                border.color: Qt.alpha(TovrinColor.border, 0.78)
                opacity: backButton.down ? 0.75 : 1
            }
        }
        contentItem: Item {
            TovrinIcon {
                anchors.centerIn: parent
                width: 22
                height: 22
                name: "chevron.left"
                color: TovrinColor.text
            }
        }
    }
}
