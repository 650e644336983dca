import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// The thin line between two rows of a settings section.
Rectangle {
    color: TovrinColor.separator
    implicitHeight: 1
    Layout.fillWidth: true
    Layout.preferredHeight: 1
}
