import QtQuick
import Tovrin.Design

// The tooltip a MacHoverTip shows while its item is hovered, placed beside or under the item.
MacToolTip {
    id: tip
    required property MacHoverTip hover

    objectName: "hoverTip"
    delay: tip.hover.delay
    text: tip.hover.text
    x: tip.hover.side === "right" ? tip.hover.width + 16 : (tip.hover.width - tip.width) / 2
    y: tip.hover.side === "right" ? (tip.hover.height - tip.height) / 2 : tip.hover.height + 6
    Component.onCompleted: open()
}
