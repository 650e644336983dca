import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic

// A button in the one button style of sheets and forms.
// kind: "primary", "secondary" or "destructive"; compact: the small size.
AbstractButton {
    id: control
    property string kind: "primary"
    property bool compact: false

    font: TovrinFont.font(compact ? 12 : 13, kind === "primary" ? Font.DemiBold : Font.Medium)
    leftPadding: compact ? 9 : 14
    rightPadding: compact ? 9 : 14
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(compact ? 22 : 30, implicitContentHeight)
    opacity: enabled ? 1 : 0.45
    focusPolicy: Qt.TabFocus
    FocusRing { target: control; radius: 8 }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.kind === "primary" ? TovrinColor.onPrimaryAction
             : control.kind === "destructive" ? TovrinColor.systemRed
             : TovrinColor.text
        maximumLineCount: 1
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 8
        color: control.kind === "primary" ? TovrinColor.primaryAction : TovrinColor.softChip
        opacity: control.down ? 0.8 : 1
    }
}
