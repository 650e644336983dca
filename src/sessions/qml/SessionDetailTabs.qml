pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design

// The strip of a session's tab titles. It owns nothing: the screen hands in the tabs of the
// session's kind and the selected one, and hears the user's choice. The selection is kept
// centred when the titles do not fit. Each tab is a Tab stop (Space and Return choose it);
// Ctrl+Tab and Ctrl+PgDown (Ctrl+Shift+Tab, Ctrl+PgUp) choose the next (previous) tab.
Item {
    id: root
    // [{tab, title, barId}] in bar order.
    required property var tabs
    required property int selectedTab
    // The desktop's reduced-motion setting: the selection then jumps to the centre.
    property bool reduceMotion: false
    signal tabChosen(int tab)

    implicitHeight: 42
    implicitWidth: list.contentWidth

    function indexOfSelected() {
        for (let i = 0; i < root.tabs.length; ++i) {
            if (root.tabs[i].tab === root.selectedTab)
                return i
        }
        return -1
    }
    // Without animation: when the bar appears and when the tabs change.
    function centreSelection() {
        const index = root.indexOfSelected()
        if (index < 0)
            return
        centring.stop()
        list.positionViewAtIndex(index, ListView.Center)
    }
    // A new selection scrolls to the centre with an ease-in-out of 0.2 seconds; under reduced
    // motion it jumps there.
    function scrollSelectionToCentre() {
        const index = root.indexOfSelected()
        if (index < 0)
            return
        if (root.reduceMotion || !root.visible) {
            root.centreSelection()
            return
        }
        centring.stop()
        const from = list.contentX
        list.positionViewAtIndex(index, ListView.Center)
        const to = list.contentX
        list.contentX = from
        if (from === to)
            return
        centring.to = to
        centring.start()
    }
    // After the tabs have taken the new selection's look (its bolder title is wider). (qmllint
    // in Qt 6.4 takes Qt.callLater for a property, not a method.)
    onSelectedTabChanged: Qt.callLater(root.scrollSelectionToCentre) // qmllint disable type
    onTabsChanged: Qt.callLater(root.centreSelection) // qmllint disable type
    Component.onCompleted: centreSelection()

    // Chooses a tab from the keyboard: a focused tab hands its focus to the chosen one.
    function choose(index: int) {
        const focus = root.Window.activeFocusItem
        const focused = focus !== null && focus.parent === list.contentItem
        root.tabChosen(root.tabs[index].tab)
        const item = list.itemAtIndex(index)
        if (focused && item)
            item.forceActiveFocus(Qt.TabFocusReason)
    }
    TabKeys {
        count: root.tabs.length
        current: root.indexOfSelected()
        onChosen: index => root.choose(index)
    }

    NumberAnimation {
        id: centring
        objectName: "sessionTabCentring"
        target: list
        property: "contentX"
        duration: 200
        easing.type: Easing.InOutQuad
    }

    // Whether the titles are wider than the bar: then the bar ends in a menu of every tab.
    readonly property bool overflows: list.contentWidth + list.leftMargin + list.rightMargin > root.width + 0.5

    ListView {
        id: list
        objectName: "sessionTabList"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: moreTabs.visible ? moreTabs.left : parent.right
        orientation: ListView.Horizontal
        spacing: 20
        leftMargin: 24
        rightMargin: 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        SidewaysWheel { view: list }
        // The list makes only the tabs near the ones shown: Tab still reaches the others.
        ListTabOrder { view: list }
        model: root.tabs
        delegate: Item {
            id: tabItem
            required property var modelData
            readonly property bool selected: modelData.tab === root.selectedTab
            objectName: modelData.barId
            width: label.implicitWidth
            height: list.height

            Accessible.role: Accessible.PageTab
            Accessible.name: modelData.title
            Accessible.selected: selected
            Accessible.onPressAction: root.tabChosen(tabItem.modelData.tab)
            activeFocusOnTab: true
            Keys.onSpacePressed: root.tabChosen(tabItem.modelData.tab)
            Keys.onReturnPressed: root.tabChosen(tabItem.modelData.tab)
            Keys.onEnterPressed: root.tabChosen(tabItem.modelData.tab)
            FocusRing { target: tabItem; radius: 4 }

            Text {
                id: label
                y: 10
                text: tabItem.modelData.title
                textFormat: Text.PlainText
                font: TovrinFont.font(13.5, tabItem.selected ? Font.DemiBold : Font.Normal)
                color: tabItem.selected ? TovrinColor.text : TovrinColor.secondaryText
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                y: label.y + label.height + 8
                height: 2
                color: tabItem.selected ? TovrinColor.text : "transparent"
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.tabChosen(tabItem.modelData.tab)
            }
        }
    }
    MoreTabsButton {
        id: moreTabs
        visible: root.overflows
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 5
        titles: root.tabs.map(t => t.title)
        selectedIndex: root.indexOfSelected()
        onChosen: function (index) { root.tabChosen(root.tabs[index].tab) }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.5
        color: TovrinColor.separator
        opacity: 0.4
    }
}
