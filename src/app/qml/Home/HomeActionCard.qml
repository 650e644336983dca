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

    // The fill and the label are plain children, drawn where a background and a content item
    // would be (the paddings are even, so the label's centre is the card's): a control's
    // background and content item are made apart from the rest, at a cost of their own.
    Rectangle {
        objectName: "cardFill"
        anchors.fill: parent
        radius: 18
        color: card.isPrimary ? TovrinColor.primaryAction : TovrinColor.card
        border.width: card.isPrimary ? 0 : 0.5
        border.color: TovrinColor.border
    }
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
