import QtQuick
import Tovrin.Design

// A large, full-width action of the capture controls; the whole card reacts. One card may be
// primary. The subtitle is not drawn: it is the accessibility hint.
PressableStyle {
    id: card
    property string title
    property string subtitle
    property string systemName
    property bool isPrimary: false

    readonly property color foreground: isPrimary ? TovrinColor.onPrimaryAction : TovrinColor.text

    implicitWidth: label.implicitWidth + 40
    implicitHeight: label.implicitHeight + 34
    topPadding: 17
    bottomPadding: 17
    focusRadius: 18

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: card.clicked()

    background: Rectangle {
        objectName: "cardFill"
        radius: 18
        color: card.isPrimary ? TovrinColor.primaryAction : TovrinColor.card
        border.width: card.isPrimary ? 0 : 0.5
        border.color: TovrinColor.border
    }
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 10
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                name: card.systemName
                color: card.foreground
                visible: available
            }
            Text {
                objectName: "cardTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: card.title
                textFormat: Text.PlainText
                font: TovrinFont.tovrinStyle(TovrinFont.Body, Font.DemiBold)
                color: card.foreground
            }
        }
    }
}
