import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// One member task of the contributions tab: the check mark (a spinner while its completion
// is saved), title, assignee, when it was completed, the session it came from, and
// "Reassign / edit" for an open task the user may edit.
ColumnLayout {
    id: row
    required property NativeProjectContributionViewModel contributions
    required property string taskId
    required property string title
    required property string owner
    required property bool done
    required property string completedLine
    required property string fromLine
    required property bool busy
    required property bool checkEnabled
    required property bool showEdit
    required property string checkLabel

    objectName: "taskRow_" + row.taskId
    spacing: 0
    Layout.fillWidth: true

    RowLayout {
        spacing: 10
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4

        AbstractButton {
            id: check
            objectName: "taskCheck_" + row.taskId
            enabled: row.checkEnabled
            Accessible.role: Accessible.CheckBox
            Accessible.name: row.checkLabel
            Accessible.checkable: true
            Accessible.checked: row.done
            implicitWidth: 24
            implicitHeight: 24
            padding: 0
            Layout.alignment: Qt.AlignTop
            onClicked: row.contributions.toggle(row.taskId)
            contentItem: Item {
                TovrinSpinner {
                    anchors.fill: parent
                    visible: row.busy
                    running: row.busy
                }
                TovrinIcon {
                    anchors.centerIn: parent
                    visible: !row.busy
                    name: row.done ? "checkmark.circle.fill" : "circle"
                    color: row.done ? TovrinColor.text : TovrinColor.secondaryText
                    opacity: check.enabled ? 1 : 0.45
                    width: 16
                    height: 16
                }
            }
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Layout.topMargin: 2
            Layout.bottomMargin: 2
            Text {
                text: row.title
                textFormat: Text.PlainText
                font: MacType.bodyMedium
                color: TovrinColor.text
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Text {
                text: row.owner
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
            }
            Text {
                visible: row.completedLine !== ""
                text: row.completedLine
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
            }
            Text {
                visible: row.fromLine !== ""
                text: row.fromLine
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            AbstractButton {
                id: edit
                objectName: "taskEdit_" + row.taskId
                visible: row.showEdit
                text: "Reassign / edit"
                font: TovrinFont.font(12, Font.Medium)
                padding: 0
                topPadding: 2
                Accessible.role: Accessible.Button
                Accessible.name: edit.text
                onClicked: row.contributions.begin(row.taskId)
                contentItem: Text {
                    text: edit.text
                    textFormat: Text.PlainText
                    font: edit.font
                    color: TovrinColor.text
                    opacity: edit.down ? 0.6 : 1
                }
            }
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: TovrinColor.separator
    }
}
