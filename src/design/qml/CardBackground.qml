import QtQuick
import Tovrin.Design

// A card: its fill behind the content, a hairline border over it, corners of at most 20.
Item {
    id: root
    property real cornerRadius: 16
    property color fill: TovrinColor.card
    property color border: TovrinColor.border
    readonly property real radius: DesignRules.cardRadius(cornerRadius)
    default property alias content: holder.data

    implicitWidth: holder.children.length > 0 ? holder.children[0].implicitWidth : 0
    implicitHeight: holder.children.length > 0 ? holder.children[0].implicitHeight : 0

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.fill
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 0.5
        border.color: root.border
    }
}
