import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// One tab of the bottom bar: the symbol over its title; the whole cell reacts.
AbstractButton {
    id: tab
    property string systemName
    property string title
    property bool selected: false

    readonly property color foreground: selected ? TovrinColor.text : TovrinColor.secondaryText

    implicitHeight: Math.max(48, column.implicitHeight)
    padding: 0
    focusPolicy: Qt.TabFocus
    FocusRing { target: tab; radius: 8 }

    Accessible.role: Accessible.PageTab
    Accessible.name: title
    Accessible.selected: selected
    Accessible.onPressAction: tab.clicked()

    contentItem: Item { // qmllint disable deferred-property-id
        Column {
            id: column
            anchors.centerIn: parent
            spacing: 5
            Item {
                width: 24
                height: 24
                anchors.horizontalCenter: parent.horizontalCenter
                TovrinIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    name: tab.systemName
                    color: tab.foreground
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.title
                textFormat: Text.PlainText
                font: TovrinFont.font(11, tab.selected ? Font.DemiBold : Font.Medium)
                color: tab.foreground
                elide: Text.ElideRight
            }
        }
    }
}
