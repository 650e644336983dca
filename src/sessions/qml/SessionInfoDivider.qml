import QtQuick
import Tovrin.Design

// The line between two rows of a session's information card, starting under the row titles.
Item {
    implicitHeight: 1
    Rectangle {
        x: 59
        width: parent.width - 59
        height: 1
        color: TovrinColor.separator
        opacity: 0.55
    }
}
