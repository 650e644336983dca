import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.App
import Tovrin.Design

// One task of the "Needs attention" list: its tinted icon tile, title and due text, and a
// chevron; a press opens what it comes from.
AbstractButton {
    id: row
    required property string title
    required property string dueText
    // The row's symbol (a button's `icon` is the control's own).
    required property string symbol
    required property int tint

    objectName: "needsAttentionOpen"
    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.description: row.dueText
    Accessible.onPressAction: row.clicked()

    contentItem: RowLayout {
        spacing: 14
        Rectangle {
            implicitWidth: 34
            implicitHeight: 34
            radius: 13
            color: row.tint === HomeNeedsAttention.Red ? TovrinColor.paleRose : TovrinColor.paleYellow
            border.width: 0.75
            border.color: TovrinColor.edge
            TovrinIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: row.symbol
                color: TovrinColor.compactRowSymbol
            }
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Text {
                text: row.title
                textFormat: Text.PlainText
                font: TovrinFont.font(15.2, Font.DemiBold)
                color: TovrinColor.text
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            Text {
                text: row.dueText
                textFormat: Text.PlainText
                font: TovrinFont.font(13.2)
                color: TovrinColor.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
        TovrinIcon {
            implicitWidth: 16
            implicitHeight: 16
            name: "chevron.right"
            color: TovrinColor.compactRowChevron
        }
    }
}
