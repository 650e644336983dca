import QtQuick
import Tovrin.Design

// Loads a web view host (a file that imports Tovrin.WebView, and with it the web engine) by
// address while `wanted`. The web engine reads Qt's shared OpenGL context as it starts; under the
// software renderer nothing made one, so it is made (WebEngineStart) as the loader first turns
// active, not before: a screen that never shows its web view loads no OpenGL driver.
Loader {
    id: loader
    property bool wanted: true
    active: false

    function load(address: url, properties: var) {
        loader.setSource(address, properties)
        loader.follow()
    }
    function follow() {
        if (loader.wanted && !loader.active) {
            WebEngineStart.prepare()
            loader.active = true
        } else if (!loader.wanted && loader.active) {
            loader.active = false
        }
    }
    onWantedChanged: loader.follow()
}
