import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The calendar page's small buttons: the label as it is, on a soft fill with curved corners
// while the pointer is over it or it is held down. No scaling, no fading.
AbstractButton {
    id: button
    property real cornerRadius: 6
    // The tooltip; empty for none.
    property string help: ""
    property string accessibleName: help

    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: button.accessibleName
    Accessible.onPressAction: button.clicked()
    ToolTip.visible: button.hovered && button.help !== ""
    ToolTip.delay: 600
    ToolTip.text: button.help

    background: Rectangle {
        radius: button.cornerRadius
        color: button.hovered || button.down ? TovrinColor.softChip : "transparent"
    }
}
