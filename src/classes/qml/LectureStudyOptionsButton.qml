import QtQuick
import Tovrin.Design

// The round "ellipsis" button of a study tab that opens its options menu. `items` is as
// MacMenuTrigger takes them.
Rectangle {
    id: button
    property string label
    property var items: function () { return [] }

    implicitWidth: 36
    implicitHeight: 36
    radius: 18
    color: TovrinColor.softChip

    TovrinIcon {
        anchors.centerIn: parent
        width: 15
        height: 15
        name: "ellipsis"
        color: TovrinColor.secondaryText
    }
    MacMenuTrigger {
        objectName: button.objectName + "Trigger"
        anchors.fill: parent
        label: button.label
        items: button.items
    }
}
