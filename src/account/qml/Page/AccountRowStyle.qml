import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Account
import Tovrin.Design

// A whole account row as one button: soft highlight while pressed, half opacity when disabled.
AbstractButton {
    id: control
    property string symbol: ""
    property string value: ""
    property int accessory: AccountRowAccessory.None
    property bool danger: false

    focusPolicy: Qt.TabFocus
    implicitHeight: implicitContentHeight
    implicitWidth: implicitContentWidth
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: control.text

    background: Rectangle { color: control.down ? TovrinColor.softChip : "transparent" }
    contentItem: AccountSettingsRow {
        icon: control.symbol
        title: control.text
        value: control.value
        accessory: control.accessory
        danger: control.danger
    }
}
