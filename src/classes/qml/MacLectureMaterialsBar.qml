import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// The compact card of the notes tab that names the lecture's materials and opens the side panel
// on them. The texts and the request come from the study view's model.
Rectangle {
    id: bar
    objectName: "lectureMaterialsBar"
    required property string subtitle
    required property string buttonTitle
    signal openRequested()

    implicitHeight: row.implicitHeight + 28
    radius: 12
    color: TovrinColor.card
    border.width: 1
    border.color: TovrinColor.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 14

        TovrinIcon {
            Layout.preferredWidth: 15
            Layout.preferredHeight: 15
            name: "doc.text"
            color: TovrinColor.limeDark
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Layout.minimumWidth: 8
            Text {
                text: "Lecture materials"
                textFormat: Text.PlainText
                font: TovrinFont.font(14, Font.DemiBold)
                color: TovrinColor.text
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "lectureMaterialsSubtitle"
                text: bar.subtitle
                textFormat: Text.PlainText
                font: TovrinFont.font(12.5)
                color: TovrinColor.secondaryText
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        Rectangle {
            id: openButton
            objectName: "lecture-materials-open"
            implicitWidth: openLabel.implicitWidth + 28
            implicitHeight: 34
            radius: 8
            color: openArea.containsMouse ? TovrinColor.softChip : TovrinColor.background
            Accessible.role: Accessible.Button
            Accessible.name: bar.buttonTitle
            Accessible.onPressAction: bar.openRequested()

            RowLayout {
                id: openLabel
                anchors.centerIn: parent
                spacing: 6
                Text {
                    text: bar.buttonTitle
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13.5, Font.Medium)
                    color: TovrinColor.text
                }
                TovrinIcon {
                    Layout.preferredWidth: 11
                    Layout.preferredHeight: 11
                    name: "arrow.up.right"
                    color: TovrinColor.text
                }
            }
            MouseArea {
                id: openArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: bar.openRequested()
            }
        }
    }
}
