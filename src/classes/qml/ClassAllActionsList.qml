pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// The tasks of every lecture of the class, each lecture's title above its own.
Column {
    id: root
    required property ClassSeriesWorkspaceModel model
    spacing: 8

    Repeater {
        model: root.model.rows.allActionRows
        delegate: Item {
            id: row
            required property string lectureId
            required property string lectureTitle
            required property bool heading
            required property string actionId
            required property string title
            required property string due
            required property bool done
            width: parent.width
            // A lecture's heading keeps 10 above it.
            implicitHeight: heading ? headingText.implicitHeight + 10 : Math.max(40, actionRow.implicitHeight + 16)

            Text {
                id: headingText
                visible: row.heading
                y: 10
                width: parent.width
                text: row.lectureTitle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: TovrinFont.font(17, Font.DemiBold)
                color: TovrinColor.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Rectangle {
                visible: !row.heading
                anchors.fill: parent
                radius: 12
                color: TovrinColor.card
                RowLayout {
                    id: actionRow
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 10
                    AbstractButton {
                        objectName: "allActionToggle"
                        Layout.preferredWidth: 22
                        Layout.preferredHeight: 22
                        enabled: root.model.canEdit && !root.model.activity.busy
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: row.title
                        Accessible.checked: row.done
                        onClicked: root.model.toggleAction(row.lectureId, row.actionId)
                        contentItem: TovrinIcon {
                            name: row.done ? "checkmark.circle.fill" : "circle"
                            color: row.done ? TovrinColor.limeDark : TovrinColor.secondaryText
                        }
                        background: Item {}
                    }
                    Text {
                        Layout.fillWidth: true
                        text: row.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: TovrinFont.font(15)
                        color: row.done ? TovrinColor.secondaryText : TovrinColor.text
                    }
                    Text {
                        visible: row.due !== ""
                        text: row.due
                        textFormat: Text.PlainText
                        font: TovrinFont.font(12)
                        color: TovrinColor.secondaryText
                    }
                }
            }
        }
    }
    Text {
        objectName: "noOpenActions"
        visible: root.model.actionCount === 0
        text: "No open actions across this class."
        textFormat: Text.PlainText
        font: TovrinFont.font(15)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
