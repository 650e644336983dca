import QtQuick
import Qt5Compat.GraphicalEffects
import Tovrin.Design

// The settings panel's shadow where the GPU draws: black at 0.16, blurred over 28 points, 12
// points below the shape given. In a file of its own, made by address, so the graphical effects
// load only where they are drawn.
DropShadow {
    objectName: "settingsShadow"
    horizontalOffset: 0
    verticalOffset: 12
    radius: 28
    samples: 57
    color: TovrinColor.shadow
    transparentBorder: true
}
