import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// An entry of a MacMenu, in the palette: its words, its highlight under the pointer, from the
// keyboard and while pressed follow the appearance. A destructive entry reads in red.
MenuItem {
    id: entry
    property bool destructive: false

    palette.windowText: destructive ? TovrinColor.systemRed : TovrinColor.text
    palette.light: TovrinColor.hover
    palette.midlight: TovrinColor.softChip
    icon.color: destructive ? TovrinColor.systemRed : TovrinColor.text
    background: Rectangle {
        implicitWidth: 192
        implicitHeight: 40
        radius: 5
        color: entry.down ? TovrinColor.softChip : entry.highlighted ? TovrinColor.hover : "transparent"
    }
}
