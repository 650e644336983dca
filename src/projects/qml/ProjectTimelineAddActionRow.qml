import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// One choice of the "Add to timeline" sheet: icon tile, title, one-line subtitle, chevron.
AbstractButton {
    id: row

    required property string iconName
    required property string title
    required property string subtitle
    property bool isBusy: false

    enabled: !isBusy
    opacity: isBusy ? 0.52 : 1
    padding: 14
    focusPolicy: Qt.TabFocus
    implicitWidth: 360
    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.onPressAction: row.clicked()

    background: Rectangle {
        radius: 18
        color: TovrinColor.cardRaised
        border.width: 0.85
        border.color: TovrinColor.timelineActionBorder
    }
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 13
        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 14
            color: TovrinColor.timelineActionIconFill
            border.width: 0.85
            border.color: TovrinColor.timelineActionIconBorder
            TovrinIcon {
                anchors.centerIn: parent
                width: 19
                height: 19
                name: row.iconName
                color: TovrinColor.text
                opacity: 0.84
            }
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Text {
                text: row.title
                textFormat: Text.PlainText
                font: TovrinFont.font(16.5, Font.DemiBold)
                color: TovrinColor.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                text: row.subtitle
                textFormat: Text.PlainText
                font: TovrinFont.font(13.5)
                color: TovrinColor.secondaryText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        TovrinIcon {
            width: 15
            height: 15
            name: "chevron.right"
            color: TovrinColor.secondaryText
            opacity: 0.76
        }
    }
}
