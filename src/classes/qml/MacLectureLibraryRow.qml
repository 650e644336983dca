import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrin.Design

// One saved lecture in "Add saved lecture": a book, its title and its time; a click adds it.
AbstractButton {
    id: row
    required property string title
    // The lecture's short time, empty when it has no date.
    required property string time
    required property string toolTip

    implicitHeight: 32
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: row.toolTip
    Accessible.role: Accessible.Button
    Accessible.name: "Add " + row.title

    background: Rectangle {
        radius: 8
        color: TovrinColor.softChip
        opacity: row.hovered && row.enabled ? 0.55 : 0
    }
    contentItem: RowLayout {
        spacing: 10
        opacity: row.enabled ? 1 : 0.5
        TovrinIcon {
            Layout.leftMargin: 10
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
            name: "book"
            color: TovrinColor.secondaryText
        }
        Text {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: TovrinFont.font(13.5)
            color: TovrinColor.text
        }
        Text {
            Layout.rightMargin: 10
            visible: row.time !== ""
            text: row.time
            textFormat: Text.PlainText
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
        }
    }
}
