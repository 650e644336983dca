import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// A round labelled button: the symbol on a raised circle, the title under it.
AbstractButton {
    id: side
    property string systemName

    width: 82
    implicitWidth: 82
    implicitHeight: contentItem.implicitHeight
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: side.clicked()

    contentItem: Column {
        spacing: 16
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 58
            height: 58
            Rectangle {
                y: 6
                width: 58
                height: 58
                radius: 29
                color: TovrinColor.hover
            }
            Rectangle {
                anchors.fill: parent
                radius: 29
                color: TovrinColor.cardRaised
                border.width: 0.85
                border.color: Qt.alpha(TovrinColor.border, 0.78)
                opacity: side.down ? 0.75 : 1
            }
            TovrinIcon {
                anchors.centerIn: parent
                width: 25
                height: 25
                name: side.systemName
                color: TovrinColor.text
            }
        }
        Text {
            width: 82
            text: side.text
            textFormat: Text.PlainText
            font: TovrinFont.font(16)
            color: TovrinColor.secondaryText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11
        }
    }
}
