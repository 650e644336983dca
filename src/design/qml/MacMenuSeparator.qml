import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The line between groups of a MacMenu, in the palette.
MenuSeparator {
    palette.mid: TovrinColor.separator
}
