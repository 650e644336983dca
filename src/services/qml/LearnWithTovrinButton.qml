import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.Design

// The capsule that offers the tutor: a graduation cap and a title on the soft chip; the whole
// capsule is the click target. Compact, where its row has no room for the title, it is the cap
// alone in a circle, the title still its name and in its hover tip.
AbstractButton {
    id: control
    property string title
    // The hover tip.
    property string help
    property bool compact: false
    // The width with the title, compact or not.
    readonly property real fullWidth: 11 + 14 + 6 + Math.ceil(titleWidth.advanceWidth) + 11
    signal activated()

    leftPadding: compact ? 7 : 11
    rightPadding: compact ? 7 : 11
    implicitHeight: 28
    implicitWidth: compact ? implicitHeight : fullWidth
    hoverEnabled: true
    onClicked: control.activated()

    Accessible.role: Accessible.Button
    Accessible.name: control.title
    Accessible.description: control.help
    Accessible.onPressAction: control.activated()
    ToolTip.visible: control.hovered && ToolTip.text !== ""
    ToolTip.delay: 600
    ToolTip.text: control.help !== "" ? control.help : control.compact ? control.title : ""

    TextMetrics {
        id: titleWidth
        text: control.title
        font: TovrinFont.font(12.5, Font.DemiBold)
    }
    contentItem: Row {
        spacing: 6
        TovrinIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "graduationcap"
            width: 14
            height: 14
            color: TovrinColor.text
        }
        Text {
            visible: !control.compact
            anchors.verticalCenter: parent.verticalCenter
            text: control.title
            textFormat: Text.PlainText
            font: TovrinFont.font(12.5, Font.DemiBold)
            color: TovrinColor.text
        }
    }
    background: Rectangle {
        radius: height / 2
        color: TovrinColor.softChip
    }
}
