pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design

// The soft shadow under a sheet or popover: rings of faint shade, not a shader effect, so it
// draws on every renderer (the software one included). It fills what it lies under (z: -1 puts
// it below its parent's face); the dark palette has no shade, where the face's edge shows instead.
Item {
    id: shadow
    property real radius: 14
    property int rings: 6

    Repeater {
        model: shadow.rings
        Rectangle {
            required property int index
            readonly property real spread: index + 1
            x: -spread
            y: -spread + 3
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: TovrinColor.softShadow
        }
    }
}
