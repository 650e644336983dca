import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A numbered row of a card: "01", "02", ... then the content, which fills the rest.
RowLayout {
    id: item
    required property int number
    default property alias content: holder.data

    Layout.fillWidth: true
    spacing: 14

    Text {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 4
        text: item.number < 10 ? "0" + item.number : String(item.number)
        textFormat: Text.PlainText
        font: TovrinFont.font(12, Font.Normal)
        color: TovrinColor.secondaryText
        Accessible.ignored: true
    }
    ColumnLayout {
        id: holder
        Layout.fillWidth: true
        spacing: 6
    }
}
