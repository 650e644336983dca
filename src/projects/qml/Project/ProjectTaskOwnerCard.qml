pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// One owner's tasks, at most eight, each with a done toggle and, where allowed, a delete
// button. The tasks, the busy id, the two rights and the two actions come from the owner; the
// card changes nothing itself. While a task is busy every control is disabled and only that
// task's are dimmed.
Rectangle {
    id: root
    // Tasks as {id, title, owner, status, dueLabel}.
    property var tasks: []
    property string busyTaskId
    property var canComplete: function (task) { return true }
    property var canDelete: function (task) { return true }
    signal toggle(var task)
    signal remove(var task)

    readonly property var shown: root.tasks.slice(0, 8)

    implicitWidth: 520
    implicitHeight: inner.implicitHeight + 30
    radius: 22
    color: TovrinColor.cardRaised
    border.width: 0.85
    border.color: TovrinColor.taskOwnerCardBorder

    Rectangle {
        id: inner
        x: 15
        y: 15
        width: root.width - 30
        implicitHeight: root.tasks.length === 0 ? emptyLine.implicitHeight + 30 : rows.implicitHeight
        radius: 20
        color: TovrinColor.sheen
        border.width: 0.85
        border.color: TovrinColor.taskListBorder

        Text {
            id: emptyLine
            objectName: "noTasks"
            visible: root.tasks.length === 0
            x: 15
            y: 15
            text: "No tasks yet"
            textFormat: Text.PlainText
            font: MacType.body
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Column {
            id: rows
            width: parent.width
            spacing: 0
            Repeater {
                model: root.shown
                delegate: ColumnLayout {
                    id: taskRow
                    required property var modelData
                    required property int index
                    readonly property bool done: ProjectTaskTexts.isDone(modelData.status)
                    readonly property bool completes: root.canComplete(modelData) // qmllint disable
                    readonly property bool deletes: root.canDelete(modelData) // qmllint disable
                    readonly property bool busy: root.busyTaskId !== "" && root.busyTaskId === modelData.id
                    objectName: "taskRow"
                    width: parent.width
                    spacing: 0
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.margins: 15
                        spacing: 13
                        AbstractButton {
                            objectName: "taskToggle"
                            implicitWidth: 24
                            implicitHeight: 24
                            enabled: taskRow.completes && root.busyTaskId === ""
                            opacity: !taskRow.completes ? 0.42 : (taskRow.busy ? 0.52 : 1)
                            Accessible.role: Accessible.Button
                            Accessible.name: "Mark " + taskRow.modelData.title + (taskRow.done ? " as not done" : " as done")
                            Accessible.onPressAction: root.toggle(taskRow.modelData)
                            onClicked: root.toggle(taskRow.modelData)
                            background: Rectangle {
                                radius: 12
                                color: taskRow.done ? TovrinColor.taskDoneFill
                                                    : TovrinColor.sheen
                                border.width: 1.4
                                border.color: TovrinColor.border
                            }
                            contentItem: Item {
                                TovrinIcon {
                                    objectName: "taskCheck"
                                    visible: taskRow.done
                                    anchors.centerIn: parent
                                    name: "checkmark"
                                    width: 12
                                    height: 12
                                    color: TovrinColor.text
                                }
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Text {
                                objectName: "taskTitle"
                                Layout.fillWidth: true
                                text: taskRow.modelData.title
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                // 16.5 pixels: the whole-pixel font.pixelSize would round it.
                                font: {
                                    const f = TovrinFont.font(16.5, Font.Medium)
                                    f.strikeout = taskRow.done
                                    return f
                                }
                                color: taskRow.done ? TovrinColor.secondaryText : TovrinColor.text
                            }
                            Text {
                                objectName: "taskOwnerLine"
                                Layout.fillWidth: true
                                text: ProjectTaskTexts.ownerLine(taskRow.modelData.owner, taskRow.modelData.dueLabel)
                                textFormat: Text.PlainText
                                font: TovrinFont.font(13.5)
                                color: TovrinColor.secondaryText
                            }
                        }
                        Text {
                            objectName: "taskStatus"
                            text: ProjectTaskTexts.statusText(taskRow.modelData.status)
                            textFormat: Text.PlainText
                            font: TovrinFont.font(13, Font.Medium)
                            color: TovrinColor.secondaryText
                        }
                        AbstractButton {
                            objectName: "taskDelete"
                            visible: taskRow.deletes
                            implicitWidth: 30
                            implicitHeight: 30
                            enabled: root.busyTaskId === ""
                            opacity: taskRow.busy ? 0.52 : 1
                            Accessible.role: Accessible.Button
                            Accessible.name: "Delete " + taskRow.modelData.title
                            Accessible.onPressAction: root.remove(taskRow.modelData)
                            onClicked: root.remove(taskRow.modelData)
                            background: Rectangle {
                                radius: 15
                                color: TovrinColor.cardRaised
                                border.width: 0.85
                                border.color: TovrinColor.taskCardBorder
                            }
                            contentItem: Item {
                                TovrinIcon { anchors.centerIn: parent; name: "minus"; width: 13; height: 13; color: TovrinColor.secondaryText }
                            }
                        }
                    }
                    Rectangle {
                        objectName: "taskDivider"
                        visible: taskRow.index < root.shown.length - 1
                        Layout.fillWidth: true
                        Layout.leftMargin: 52
                        implicitHeight: 1
                        color: TovrinColor.taskDivider
                    }
                }
            }
        }
    }
}
