import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// The hairline between rows of a card, starting under the row titles.
Item {
    implicitHeight: 1
    Layout.fillWidth: true
    Rectangle {
        x: 52
        width: parent.width - 52
        height: 0.5
        color: TovrinColor.separator
    }
}
