import QtQuick

// Loads the file at `address`, with `properties`, the first time `wanted` is true, and keeps it.
// Written by address, the file's types load when it is first needed, not with the screen that
// holds the loader.
Loader {
    id: loader
    // An absolute address: a relative one would be taken relative to this file.
    property url address
    property bool wanted: false
    property var properties: ({})

    function make() {
        if (loader.wanted && loader.item === null && loader.source == "")
            loader.setSource(loader.address, loader.properties)
    }
    onWantedChanged: make()
    Component.onCompleted: make()
}
