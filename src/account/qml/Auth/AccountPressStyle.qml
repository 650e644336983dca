import QtQuick
import QtQuick.Controls.Basic

// The press look of the sign-in buttons and the account pages' round buttons: a little
// smaller and lighter while held.
AbstractButton {
    id: control
    padding: 0
    focusPolicy: Qt.TabFocus
    scale: control.down ? 0.97 : 1.0
    opacity: control.down ? 0.85 : 1.0
    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
    Behavior on opacity { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
}
