import QtQuick
import Tovrin.Design
import Tovrin.Projects
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Delegates and inline components read the view's ids; Qt 6.4's linter cannot follow them.
// qmllint disable unqualified

// The project's pinned asks, for the chat's pins popover: a row opens its ask in the chat
// (`openAsk`), "Unpin" unpins it.
Rectangle {
    id: list
    objectName: "askPinnedList"
    property alias context: vm.context
    property alias projectId: vm.projectId
    readonly property ProjectAskPinnedListModel model: vm
    property string hovered: ""
    signal openAsk(string askId)

    implicitWidth: 340
    implicitHeight: column.implicitHeight + 20
    color: TovrinColor.background

    ProjectAskPinnedListModel {
        id: vm
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 4

        Text {
            text: "Pinned"
            textFormat: Text.PlainText
            font: TovrinFont.font(12, Font.DemiBold)
            color: TovrinColor.secondaryText
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 2
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(380, rows.implicitHeight)
            visible: pinnedRows.count > 0
            ScrollBar.vertical.policy: ScrollBar.AsNeeded
            contentWidth: availableWidth
            Column {
                id: rows
                width: parent.width
                spacing: 2
                Repeater {
                    id: pinnedRows
                    model: vm.rows
                    delegate: Rectangle {
                        id: row
                        objectName: "askPinnedRow"
                        required property string askId
                        required property string label
                        required property string tone
                        required property string title
                        required property string subtitle
                        width: parent.width
                        implicitHeight: rowLayout.implicitHeight + 16
                        radius: 8
                        color: list.hovered === askId ? TovrinColor.softChip : "transparent"
                        HoverHandler {
                            onHoveredChanged: {
                                if (hovered)
                                    list.hovered = row.askId
                                else if (list.hovered === row.askId)
                                    list.hovered = ""
                            }
                        }
                        RowLayout {
                            id: rowLayout
                            anchors.fill: parent
                            anchors.margins: 8
                            spacing: 8
                            AbstractButton {
                                id: openButton
                                objectName: "askPinnedOpen"
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                Accessible.role: Accessible.Button
                                Accessible.name: row.title
                                Accessible.description: "Shows this ask in the chat"
                                Accessible.onPressAction: list.openAsk(row.askId)
                                onClicked: list.openAsk(row.askId)
                                background: null
                                contentItem: ColumnLayout {
                                    spacing: 4
                                    ProjectAskPill {
                                        label: row.label
                                        tone: row.tone
                                    }
                                    Text {
                                        text: row.title
                                        textFormat: Text.PlainText
                                        font: TovrinFont.font(13.5, Font.DemiBold)
                                        color: TovrinColor.text
                                        wrapMode: Text.Wrap
                                        Layout.fillWidth: true
                                    }
                                    Text {
                                        visible: row.subtitle.length > 0
                                        text: row.subtitle
                                        textFormat: Text.PlainText
                                        font: MacType.detail
                                        color: TovrinColor.secondaryText
                                        wrapMode: Text.Wrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                    }
                                }
                            }
                            AbstractButton {
                                id: unpinButton
                                objectName: "askPinnedUnpin"
                                Layout.alignment: Qt.AlignTop
                                Layout.topMargin: 2
                                text: vm.unpinning === row.askId ? "Unpinning\u2026" : "Unpin"
                                enabled: vm.unpinning.length === 0
                                opacity: enabled ? 1 : 0.45
                                Accessible.role: Accessible.Button
                                Accessible.name: text
                                Accessible.onPressAction: vm.unpin(row.askId)
                                onClicked: vm.unpin(row.askId)
                                background: null
                                contentItem: Text {
                                    text: unpinButton.text
                                    textFormat: Text.PlainText
                                    font: MacType.detail
                                    color: TovrinColor.secondaryText
                                }
                            }
                        }
                    }
                }
            }
        }
        Text {
            objectName: "askPinnedError"
            visible: vm.error.length > 0
            text: vm.error
            textFormat: Text.PlainText
            font: MacType.detail
            color: TovrinColor.systemRed
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
