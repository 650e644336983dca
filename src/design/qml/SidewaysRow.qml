import QtQuick

// The design system's sideways row: a strip of chips, tabs or thumbnails wider than its place
// that scrolls across, by dragging, a touchpad, or a mouse's vertical wheel. Set contentWidth
// to the row's width, as with a Flickable.
//
//   SidewaysRow { contentWidth: chips.implicitWidth; height: chips.implicitHeight; Row { id: chips } }
Flickable {
    id: row
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    contentHeight: height
    clip: true

    SidewaysWheel { view: row }
}
