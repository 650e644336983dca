import QtQuick
import Tovrin.Design

// The signed-in window's left column, bare: its width and its tint over the page. The sidebar
// is drawn on it, and the window's first frames show it alone while the home screen compiles.
// The tint is mixed with the page's colour here: an opaque panel is drawn without blending.
Rectangle {
    implicitWidth: 292
    color: Qt.tint(TovrinColor.background,
                   Qt.rgba(TovrinColor.backgroundWarm.r, TovrinColor.backgroundWarm.g, TovrinColor.backgroundWarm.b, 0.6))

    // The column's edge against the page, which in dark is a black its grey would not meet.
    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        z: 1
        color: TovrinColor.edge
    }
}
