import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The teammates offered under a mention being typed. The host owns the keyboard selection;
// the pointer takes the highlight over while it is on a row. `options` is a list model of
// members (roles memberId, name, email).
Item {
    id: mentions
    objectName: "askMentionList"
    property var options: null
    property int selected: 0
    // The member id under the pointer; empty when none.
    property string hovered: ""
    signal pick(string memberId)

    implicitWidth: Math.min(360, rows.implicitWidth + 8)
    implicitHeight: rows.implicitHeight + 8

    Rectangle {
        // The soft shadow, 3 down.
        x: panel.x
        y: panel.y + 3
        width: panel.width
        height: panel.height
        radius: 10
        color: TovrinColor.softShadow
    }
    Rectangle {
        id: panel
        width: Math.min(360, mentions.width)
        height: mentions.implicitHeight
        radius: 10
        color: TovrinColor.background
        border.width: 1
        border.color: TovrinColor.separator

        Column {
            id: rows
            anchors.fill: parent
            anchors.margins: 4
            spacing: 1

            // qmllint disable unqualified
            Repeater {
                model: mentions.options
                delegate: AbstractButton {
                    id: row
                    objectName: "askMentionRow"
                    required property int index
                    required property string memberId
                    required property string name
                    required property string email
                    readonly property bool highlighted: mentions.hovered.length > 0 ? mentions.hovered === memberId
                                                                                : mentions.selected === index
                    width: parent.width
                    implicitWidth: implicitContentWidth + 16
                    implicitHeight: 32
                    leftPadding: 8
                    rightPadding: 8
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "Ask " + name
                    Accessible.onPressAction: mentions.pick(memberId)
                    onHoveredChanged: {
                        if (hovered)
                            mentions.hovered = memberId
                        else if (mentions.hovered === memberId)
                            mentions.hovered = ""
                    }
                    onClicked: mentions.pick(memberId)
                    background: Rectangle {
                        radius: 6
                        color: row.highlighted ? TovrinColor.softChip : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        MacInitial {
                            name: row.name
                            size: 22
                        }
                        Text {
                            text: row.name
                            textFormat: Text.PlainText
                            font: MacType.bodyMedium
                            color: TovrinColor.text
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            Layout.maximumWidth: 180
                        }
                        Text {
                            visible: row.email.length > 0
                            text: row.email
                            textFormat: Text.PlainText
                            font: MacType.detail
                            color: TovrinColor.secondaryText
                            maximumLineCount: 1
                            elide: Text.ElideMiddle
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
