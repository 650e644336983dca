import QtQuick
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Chat

// The mention picker: matching people (and, in a project, meetings) on a card above the composer.
Item {
    id: root
    // Each entry: {title, isMeeting, shortDate}.
    property var options: []
    property bool showsMeetings
    property string emptyText
    signal choose(int index)

    implicitHeight: card.implicitHeight + 4
    Accessible.role: Accessible.List
    Accessible.name: "Mentions"

    CardBackground {
        id: card
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        width: Math.min(680, root.width - 32)
        implicitHeight: column.implicitHeight
        cornerRadius: 16
        fill: TovrinColor.cardRaised
        border: TovrinColor.mentionListBorder

        ColumnLayout {
            id: column
            width: card.width
            spacing: 0

            Text {
                objectName: "discussionMentionEmpty"
                visible: root.options.length === 0
                Layout.fillWidth: true
                Layout.margins: 14
                text: root.emptyText
                textFormat: Text.PlainText
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Column {
                Layout.fillWidth: true
                Repeater {
                    model: root.options.length
                    delegate: ColumnLayout {
                        id: entry
                        required property int index
                        readonly property var option: root.options[index] // qmllint disable unqualified
                        readonly property bool startsSection: root.showsMeetings // qmllint disable unqualified
                            && (index === 0 || root.options[index - 1].isMeeting !== option.isMeeting)
                        width: parent.width
                        spacing: 0

                        Text {
                            visible: entry.startsSection
                            Layout.fillWidth: true
                            Layout.leftMargin: 14
                            Layout.rightMargin: 14
                            Layout.topMargin: 10
                            Layout.bottomMargin: 2
                            text: (entry.option.isMeeting ? "Meetings" : "People").toUpperCase()
                            textFormat: Text.PlainText
                            font: TovrinFont.font(11, Font.DemiBold)
                            color: TovrinColor.secondaryText
                            Accessible.role: Accessible.Heading
                            Accessible.name: entry.option.isMeeting ? "Meetings" : "People"
                        }
                        Item {
                            objectName: "discussionMentionOption"
                            Layout.fillWidth: true
                            implicitHeight: Math.max(44, optionRow.implicitHeight)
                            Accessible.role: Accessible.Button
                            Accessible.name: entry.option.title
                            Accessible.onPressAction: root.choose(entry.index) // qmllint disable unqualified

                            Rectangle {
                                anchors.fill: parent
                                color: TovrinColor.softChip
                                visible: area.containsMouse
                            }
                            RowLayout {
                                id: optionRow
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.leftMargin: 14
                                anchors.rightMargin: 14
                                spacing: 10
                                Text {
                                    Layout.alignment: Qt.AlignBaseline
                                    Layout.fillWidth: true
                                    text: entry.option.title
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(13.5, Font.Medium)
                                    color: TovrinColor.text
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Text {
                                    Layout.alignment: Qt.AlignBaseline
                                    Layout.leftMargin: 8
                                    visible: entry.option.isMeeting && text !== ""
                                    text: entry.option.shortDate
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(12)
                                    color: TovrinColor.secondaryText
                                }
                            }
                            MouseArea {
                                id: area
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.choose(entry.index) // qmllint disable unqualified
                            }
                        }
                    }
                }
            }
        }
    }
}
