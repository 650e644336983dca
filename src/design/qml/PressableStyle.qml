import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic

// A button that dims while pressed (0.72) and more when disabled (0.42). Give it a
// contentItem and, if needed, a background; focusRadius rounds its focus ring as its face.
AbstractButton {
    id: pressable
    property real focusRadius: 8
    opacity: !enabled ? 0.42 : (down ? 0.72 : 1.0)
    padding: 0
    focusPolicy: Qt.TabFocus

    FocusRing { target: pressable; radius: pressable.focusRadius }
}
