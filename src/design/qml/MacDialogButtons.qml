import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The buttons row of a MacDialog: MacButtonStyle buttons with their roles, at the trailing edge,
// on the dialog's own face.
DialogButtonBox {
    spacing: 8
    padding: 18
    topPadding: 0
    alignment: Qt.AlignRight
    background: null
}
