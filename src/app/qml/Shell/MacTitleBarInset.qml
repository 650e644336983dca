import QtQuick

// Keeps its content at least 28 pixels below the window's top edge: the content is padded by
// what the container's own top inset leaves of 28.
Item {
    id: root
    // The top inset the container already gives its content.
    property real containerTopInset: 0
    readonly property real inset: Math.max(28 - containerTopInset, 0)
    default property alias content: holder.data

    Item {
        id: holder
        objectName: "insetContent"
        anchors.fill: parent
        anchors.topMargin: root.inset
    }
}
