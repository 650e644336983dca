import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// A menu in the palette, with an edge that shows on the black page. Qt 6.4 hands a menu's
// entries the palette of the moment they are made and not its later changes, so the entries
// are MacMenuItem and MacMenuSeparator, which bind their own colours.
Menu {
    palette.window: TovrinColor.cardRaised
    palette.windowText: TovrinColor.text
    palette.dark: TovrinColor.edge
    palette.shadow: TovrinColor.shadow
    font: MacType.body
}
