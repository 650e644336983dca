import QtQuick

// Lies inside a sideways view (a Flickable or ListView that scrolls across) over its visible
// part, and turns a vertical wheel into sideways scrolling there: Qt Quick's views ignore the
// wheel's other axis, which leaves a mouse's user no way to reach the last items. At either end
// the wheel goes on to the page around. Clicks and hovering pass through.
//
//   ListView { orientation: ListView.Horizontal; SidewaysWheel { view: tabs } }
MouseArea {
    id: wheel
    required property Flickable view

    x: wheel.view.contentX
    y: wheel.view.contentY
    width: wheel.view.width
    height: wheel.view.height
    z: 1000
    acceptedButtons: Qt.NoButton

    onWheel: function(event) {
        const view = wheel.view
        // A touchpad tells pixels; a wheel tells notches (120 each), a notch being three lines.
        const across = event.pixelDelta.x !== 0 || event.pixelDelta.y !== 0
                       ? (Math.abs(event.pixelDelta.y) > Math.abs(event.pixelDelta.x) ? event.pixelDelta.y : event.pixelDelta.x)
                       : (Math.abs(event.angleDelta.y) > Math.abs(event.angleDelta.x) ? event.angleDelta.y : event.angleDelta.x) / 120 * 48
        const start = view.originX - view.leftMargin
        const end = Math.max(start, view.originX + view.contentWidth + view.rightMargin - view.width)
        const to = Math.max(start, Math.min(end, view.contentX - across))
        if (to === view.contentX) {
            event.accepted = false
            return
        }
        view.contentX = to
        event.accepted = true
    }
}
