import QtQuick
import Tovrin.Design

// The signed-in window's left column, bare: its width and its tint over the page. The sidebar
// is drawn on it, and the window's first frames show it alone while the home screen compiles.
Rectangle {
    implicitWidth: 292
    color: Qt.rgba(TovrinColor.backgroundWarm.r, TovrinColor.backgroundWarm.g, TovrinColor.backgroundWarm.b, 0.6)
}
