import QtQuick
import Tovrin.Design

// The end of a tab bar too narrow for all its tabs: a chevron that opens a menu of every tab,
// the shown one checked, so each tab is one choice away however narrow the window is. The bar
// shows it only while its tabs overflow.
//
//   MoreTabsButton { titles: ["Overview", "Files"]; selectedIndex: 0; onChosen: index => ... }
Item {
    id: root
    property var titles: []
    property int selectedIndex: -1
    signal chosen(int index)

    implicitWidth: 28
    implicitHeight: 28

    HoverHandler { id: hover }
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: hover.hovered ? TovrinColor.softChipHover : "transparent"
    }
    TovrinIcon {
        anchors.centerIn: parent
        name: "chevron.down"
        width: 11
        height: 11
        color: TovrinColor.text
    }
    MacHoverTip {
        anchors.fill: parent
        shown: hover.hovered && trigger.menu === null
        text: "More tabs"
    }
    MacMenuTrigger {
        id: trigger
        objectName: "moreTabs"
        anchors.fill: parent
        label: "More tabs"
        items: function () {
            const list = []
            for (let i = 0; i < root.titles.length; ++i) {
                const index = i
                list.push({ title: root.titles[i], systemImage: i === root.selectedIndex ? "checkmark" : "",
                            action: function () { root.chosen(index) } })
            }
            return list
        }
    }
}
