import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A heading of the study page with an optional detail line and trailing accessory.
RowLayout {
    id: header
    required property string title
    property string detail
    default property alias accessory: trailing.data

    Column {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignTop
        spacing: 4
        Text {
            width: parent.width
            text: header.title
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(20, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            visible: header.detail.length > 0
            width: parent.width
            text: header.detail
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(15)
            color: TovrinColor.secondaryText
        }
    }
    Item {
        id: trailing
        Layout.leftMargin: 8
        Layout.alignment: Qt.AlignTop
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
    }
}
