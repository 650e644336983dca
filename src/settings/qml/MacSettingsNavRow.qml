import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// One page of the settings navigation: its symbol and title on a chip that marks the selected
// page and tints under the pointer (the selected row keeps its own fill). A Tab stop: Space or
// Return opens its page.
Item {
    id: row
    property string pageId: ""
    property string title: ""
    property string icon: ""
    property bool isSelected: false
    readonly property bool isHovered: mouse.containsMouse
    signal activated()

    Layout.fillWidth: true
    implicitHeight: 32
    implicitWidth: label.implicitWidth + 20
    Accessible.role: Accessible.PageTab
    Accessible.name: row.title
    Accessible.selected: row.isSelected
    Accessible.onPressAction: row.activated()
    activeFocusOnTab: true
    Keys.onSpacePressed: row.activated()
    Keys.onReturnPressed: row.activated()
    Keys.onEnterPressed: row.activated()

    Rectangle {
        objectName: "navRowFill"
        anchors.fill: parent
        radius: 8
        color: row.isSelected ? TovrinColor.softChip
             : row.isHovered ? TovrinColor.softChipHover
             : "transparent"
    }
    RowLayout {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 10
        Item {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            TovrinIcon {
                anchors.centerIn: parent
                width: 16
                height: 16
                name: row.icon
                color: TovrinColor.text
            }
        }
        Text {
            text: row.title
            textFormat: Text.PlainText
            font: row.isSelected ? MacType.bodyMedium : MacType.body
            color: TovrinColor.text
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
    FocusRing { target: row; radius: 8 }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.activated()
    }
}
