import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// Summary lines marked as changes: topic, change and kind in three columns.
ColumnLayout {
    id: card
    objectName: "changesCard"
    // {topic, change, kind, label}
    property list<var> rows: []
    spacing: 14

    InsightCardHeader {
        title: "What changed"
        count: String(card.rows.length)
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 8
            spacing: 16
            Accessible.ignored: true
            Text {
                Layout.preferredWidth: 150
                text: "Topic"
                font: TovrinFont.font(12, Font.DemiBold)
                color: TovrinColor.secondaryText
            }
            Text {
                Layout.fillWidth: true
                text: "Change"
                font: TovrinFont.font(12, Font.DemiBold)
                color: TovrinColor.secondaryText
            }
            Text {
                text: "Kind"
                font: TovrinFont.font(12, Font.DemiBold)
                color: TovrinColor.secondaryText
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.alpha(TovrinColor.text, 0.12)
        }
        Column {
            Layout.fillWidth: true
            Repeater {
                model: card.rows
                delegate: ColumnLayout {
                    id: changeRow
                    required property var modelData
                    required property int index
                    width: parent.width
                    spacing: 0
                    Accessible.role: Accessible.StaticText
                    Accessible.name: changeRow.modelData.label
                    Rectangle {
                        visible: changeRow.index > 0
                        Layout.fillWidth: true
                        implicitHeight: 1
                        color: Qt.alpha(TovrinColor.text, 0.08)
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: 11
                        Layout.bottomMargin: 11
                        spacing: 16
                        InsightText {
                            Layout.preferredWidth: 150
                            Layout.alignment: Qt.AlignTop
                            text: changeRow.modelData.topic
                            weight: Font.DemiBold
                            Accessible.ignored: true
                        }
                        InsightText {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            text: changeRow.modelData.change
                            Accessible.ignored: true
                        }
                        InsightText {
                            objectName: "changeKind"
                            Layout.alignment: Qt.AlignTop
                            wrapMode: TextEdit.NoWrap
                            text: changeRow.modelData.kind
                            secondary: true
                            Accessible.ignored: true
                        }
                    }
                }
            }
        }
    }
}
