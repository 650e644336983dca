pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Account

// The list of content languages with a mark on the one in force. Choosing a row only reports
// its code: the owner plays the click and closes the menu.
Item {
    id: menu
    objectName: "contentLanguageMenu"
    property alias current: menuModel.current
    signal picked(string code)

    implicitWidth: 276
    implicitHeight: column.implicitHeight + 16

    // The rows are made the first time the menu shows: the languages' own names need fonts for
    // five more scripts, which a closed menu should not load on the way to the window's first frame.
    property bool shownOnce: false

    // Each showing starts with nothing hovered.
    onVisibleChanged: {
        if (visible)
            shownOnce = true
        else
            menuModel.leave(menuModel.hovered)
    }
    Component.onCompleted: if (visible) shownOnce = true

    MacContentLanguageMenuModel {
        id: menuModel
        onPicked: function (code) { menu.picked(code) }
    }

    Column {
        id: column
        x: 8
        y: 8
        width: menu.width - 16
        spacing: 2

        Text {
            width: column.width
            leftPadding: 12
            rightPadding: 12
            topPadding: 6
            bottomPadding: 6
            text: "Content language"
            textFormat: Text.PlainText
            font: TovrinFont.font(12.5, Font.DemiBold)
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Repeater {
            model: menu.shownOnce ? menuModel.rows : null
            delegate: Column {
                id: entry
                required property string code
                required property string label
                required property string name
                required property bool isCurrent
                required property bool isHovered
                required property bool dividerAfter
                width: column.width

                Rectangle {
                    id: choice
                    objectName: "language-" + (entry.code === "" ? "recording" : entry.code)
                    width: entry.width
                    height: 30
                    radius: 8
                    color: entry.isCurrent ? TovrinColor.softChip
                         : entry.isHovered ? TovrinColor.softChipHover
                         : "transparent"
                    Accessible.role: Accessible.MenuItem
                    Accessible.name: entry.label
                    Accessible.selected: entry.isCurrent
                    Accessible.onPressAction: menuModel.pick(entry.code)
                    activeFocusOnTab: true
                    Keys.onSpacePressed: menuModel.pick(entry.code)
                    Keys.onReturnPressed: menuModel.pick(entry.code)
                    Keys.onEnterPressed: menuModel.pick(entry.code)
                    FocusRing { target: choice; radius: 8 }

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        spacing: 10
                        Item {
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            TovrinIcon {
                                objectName: "languageCheck"
                                anchors.centerIn: parent
                                width: 11
                                height: 11
                                name: "checkmark"
                                color: TovrinColor.text
                                opacity: entry.isCurrent ? 1 : 0
                            }
                        }
                        Text {
                            text: entry.label
                            textFormat: Text.PlainText
                            font: TovrinFont.font(13.5, entry.isCurrent ? Font.DemiBold : Font.Normal)
                            color: TovrinColor.text
                        }
                        Item {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 12
                        }
                        Text {
                            visible: entry.name !== ""
                            text: entry.name
                            textFormat: Text.PlainText
                            font: TovrinFont.font(11.5)
                            color: TovrinColor.secondaryText
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: menuModel.enter(entry.code)
                        onExited: menuModel.leave(entry.code)
                        onClicked: menuModel.pick(entry.code)
                    }
                }
                // The language of the recording stands apart from the named languages.
                Item {
                    visible: entry.dividerAfter
                    width: entry.width
                    height: visible ? 9 : 0
                    Rectangle {
                        x: 8
                        y: 4
                        width: parent.width - 16
                        height: 1
                        color: TovrinColor.separator
                    }
                }
            }
        }
    }
}
