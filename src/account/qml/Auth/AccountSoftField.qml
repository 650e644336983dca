import QtQuick
import Tovrin.Account
import Tovrin.Design

// The background of the sign-in fields; `active` shows the focus outline.
Rectangle {
    property bool active: false
    radius: 16
    color: AccountColor.accountFieldFill
    border.width: 1
    border.color: active ? TovrinColor.accountFieldFocusEdge : "transparent"
}
