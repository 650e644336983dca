pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The project screen's text tabs in the header: a click selects at once, then centres the tab;
// the selected tab is centred when the bar is shown. Each tab is a Tab stop; Ctrl+Tab and
// Ctrl+PgDown (Ctrl+Shift+Tab, Ctrl+PgUp) choose the next (previous) tab.
SidewaysRow {
    id: root
    required property var titles
    property int selectedTab: 0
    signal tabChosen(int tab)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    contentWidth: row.implicitWidth

    function centre(index, animated) {
        const item = repeater.itemAt(index)
        if (!item)
            return
        if (root.contentWidth <= root.width) {
            scroll.stop()
            root.contentX = 0
            return
        }
        const target = Math.max(0, Math.min(root.contentWidth - root.width, item.x + item.width / 2 - root.width / 2))
        if (animated) {
            scroll.to = target
            scroll.restart()
        } else {
            root.contentX = target
        }
    }
    NumberAnimation { id: scroll; target: root; property: "contentX"; duration: 250; easing.type: Easing.InOutQuad }
    Component.onCompleted: Qt.callLater(function () { root.centre(root.selectedTab, false) }) // qmllint disable
    // The bar is laid out after it is made and narrows or widens with the window: the selected
    // tab is centred again in the width it has (a first centring in a width of 0 would leave the
    // first tab cut off at the left).
    onWidthChanged: if (!root.moving) root.centre(root.selectedTab, false)
    // A selected tab's label is bolder, so the tabs' width moves after a choice.
    onContentWidthChanged: if (!root.moving && !scroll.running) root.centre(root.selectedTab, false)

    // Chooses a tab from the keyboard: a focused tab hands its focus to the chosen one.
    function choose(index: int) {
        const focus = root.Window.activeFocusItem
        const focused = focus !== null && focus.parent === row
        root.tabChosen(index)
        root.centre(index, true)
        if (focused && repeater.itemAt(index))
            repeater.itemAt(index).forceActiveFocus(Qt.TabFocusReason)
    }
    TabKeys {
        count: repeater.count
        current: root.selectedTab
        onChosen: index => root.choose(index)
    }

    Row {
        id: row
        spacing: 18
        Repeater {
            id: repeater
            model: root.titles
            delegate: AbstractButton {
                id: tab
                required property string modelData
                required property int index
                readonly property bool selected: root.selectedTab === index
                objectName: "projectTab-" + modelData
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData
                Accessible.selected: selected
                Accessible.onPressAction: tab.clicked()
                focusPolicy: Qt.TabFocus
                FocusRing { target: tab; radius: 4 }
                implicitWidth: label.implicitWidth
                implicitHeight: 12 + label.implicitHeight + 8 + 2
                background: null
                contentItem: Item { // qmllint disable
                    Text {
                        id: label
                        y: 12
                        text: tab.modelData
                        textFormat: Text.PlainText
                        font: TovrinFont.font(13.5, tab.selected ? Font.DemiBold : Font.Normal)
                        color: tab.selected ? TovrinColor.text : TovrinColor.secondaryText
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 2
                        color: tab.selected ? TovrinColor.text : "transparent"
                    }
                }
                onClicked: {
                    root.tabChosen(tab.index)
                    root.centre(tab.index, true)
                }
            }
        }
    }
}
