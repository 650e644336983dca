import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A titled card of rows; the owner stacks the rows (and dividers) inside.
ColumnLayout {
    id: section
    property string title: ""
    property string footer: ""
    default property alias rows: card.data

    spacing: 8

    Text {
        visible: section.title !== ""
        text: section.title
        textFormat: Text.PlainText
        font: TovrinFont.font(13, Font.DemiBold)
        color: TovrinColor.secondaryText
        Layout.leftMargin: 16
        Accessible.role: Accessible.Heading
        Accessible.name: section.title
    }
    Rectangle {
        radius: 18
        color: TovrinColor.card
        clip: true
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight

        ColumnLayout {
            id: card
            width: parent.width
            spacing: 0
        }
    }
    Text {
        objectName: "sectionFooter"
        visible: section.footer !== ""
        text: section.footer
        textFormat: Text.PlainText
        font: TovrinFont.font(12.5)
        color: TovrinColor.secondaryText
        Layout.leftMargin: 16
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
