import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// One material in the library: its title (which opens it), its length and size, and "Read" with,
// for the lecture's manager, "Remove". The two buttons stack when a row does not fit.
Rectangle {
    id: card
    objectName: "lectureMaterialCard"
    required property string name
    required property string icon
    required property string meta
    required property string readTitle
    required property string readHelp
    property bool canManage: false
    property bool removeEnabled: true
    signal read()
    signal remove()

    implicitHeight: column.implicitHeight + 28
    radius: 12
    color: TovrinColor.background
    border.width: 1
    border.color: TovrinColor.border

    ColumnLayout {
        id: column
        x: 14
        y: 14
        width: parent.width - 28
        spacing: 8

        AbstractButton {
            id: titleButton
            objectName: "lecture-material-title"
            Layout.fillWidth: true
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: card.name
            Accessible.description: card.readHelp
            Accessible.onPressAction: card.read()
            onClicked: card.read()
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: card.readHelp
            contentItem: RowLayout {
                spacing: 8
                TovrinIcon {
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    Layout.alignment: Qt.AlignVCenter
                    name: card.icon
                    color: TovrinColor.limeDark
                }
                Text {
                    Layout.fillWidth: true
                    text: card.name
                    textFormat: Text.PlainText
                    font: TovrinFont.font(14, Font.DemiBold)
                    color: TovrinColor.text
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
            background: Item {}
        }
        Text {
            objectName: "lecture-material-meta"
            Layout.fillWidth: true
            text: card.meta
            textFormat: Text.PlainText
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        GridLayout {
            id: actions
            readonly property bool fitsRow: readButton.implicitWidth + 8 + (card.canManage ? removeButton.implicitWidth : 0)
                                            <= column.width
            columns: fitsRow ? 2 : 1
            columnSpacing: 8
            rowSpacing: 8
            MacMaterialButtonStyle {
                id: readButton
                objectName: "lecture-material-read"
                text: card.readTitle
                onClicked: card.read()
            }
            MacMaterialButtonStyle {
                id: removeButton
                objectName: "lecture-material-remove"
                visible: card.canManage
                destructive: true
                enabled: card.removeEnabled
                text: "Remove"
                onClicked: card.remove()
            }
        }
    }
}
