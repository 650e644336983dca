import QtQuick
import Tovrin.Design

// The line between two rows of a project's information sheet, starting under the row titles
// (its owner insets it 30 from the leading edge).
Rectangle {
    implicitHeight: 1
    color: TovrinColor.separator
    opacity: 0.55
}
