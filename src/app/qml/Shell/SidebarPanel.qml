import QtQuick
import Tovrin.Design

// The signed-in window's left column, bare: its width and its tint over the page. The sidebar
// is drawn on it, and the window's first frames show it alone while the home screen compiles.
Rectangle {
    implicitWidth: 292
    color: TovrinColor.sidebarFill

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
