import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// A menu in the palette, in the popovers' face: rounded, edged, over a soft shadow. Qt 6.4 hands
// a menu's entries the palette of the moment they are made and not its later changes, so the
// entries are MacMenuItem and MacMenuSeparator, which bind their own colours.
Menu {
    palette.window: TovrinColor.cardRaised
    palette.windowText: TovrinColor.text
    palette.dark: TovrinColor.edge
    palette.shadow: TovrinColor.shadow
    font: MacType.body
    // The entries clear of the rounded corners.
    padding: 4
    background: MacPopoverBackground {
        implicitWidth: 200
        radius: 8
        color: TovrinColor.cardRaised
    }
}
