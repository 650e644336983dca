import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// One line of a project's information sheet: its symbol, what it is, its value, and a chevron
// where the line opens a choice. Pressable only where its owner enables it.
AbstractButton {
    id: row
    // The row's symbol (a button's `icon` is the control's own).
    required property string symbol
    required property string title
    required property string value
    property bool showsChevron: false

    objectName: "infoRow-" + row.title
    implicitHeight: 34
    background: null

    contentItem: RowLayout {
        spacing: 10
        Item {
            implicitWidth: 20
            implicitHeight: 20
            TovrinIcon {
                anchors.centerIn: parent
                name: row.symbol
                width: 14
                height: 14
                color: TovrinColor.secondaryText
            }
        }
        Text {
            text: row.title
            textFormat: Text.PlainText
            font: MacType.body
            color: TovrinColor.text
        }
        Item { Layout.fillWidth: true }
        Text {
            text: row.value
            textFormat: Text.PlainText
            font: MacType.body
            color: TovrinColor.secondaryText
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.maximumWidth: 220
        }
        TovrinIcon {
            objectName: "infoChevron-" + row.title
            visible: row.showsChevron
            name: "chevron.up.chevron.down"
            width: 10
            height: 10
            color: TovrinColor.secondaryText
        }
    }
}
