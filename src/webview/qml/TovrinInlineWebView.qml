import QtQuick
import Tovrin.Design
import QtWebEngine

// A web view shown inside a scrolling page: vertical wheel scrolling moves the page around
// it, sideways scrolling stays with the web view.
WebEngineView {
    id: view
    InlineWheelRouter {
        anchors.fill: parent
        z: 1
    }
}
