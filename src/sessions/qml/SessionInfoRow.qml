import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// One line of a session's information card: its symbol, what it is and its value.
Item {
    id: row
    required property string icon
    required property string title
    required property string value

    objectName: "infoRow-" + row.title
    implicitHeight: 48
    Accessible.role: Accessible.StaticText
    Accessible.name: row.title + ": " + row.value

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 13
        Item {
            implicitWidth: 30
            implicitHeight: 30
            TovrinIcon {
                anchors.centerIn: parent
                name: row.icon
                width: 17
                height: 17
                color: TovrinColor.secondaryText
            }
        }
        Text {
            text: row.title
            textFormat: Text.PlainText
            font: TovrinFont.font(15.5, Font.Medium)
            color: TovrinColor.text
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 10 }
        Text {
            text: row.value
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.Normal)
            color: TovrinColor.secondaryText
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: 15 * 0.74
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            Layout.maximumWidth: 240
        }
    }
}
