import QtQuick

// Makes its item the first time `wanted` is true, and keeps it: the file at `address`, with
// `properties` (written by address, the file's types load when it is first needed, not with the
// screen that holds the loader), or, without an address, its own `sourceComponent` (written
// `active: false`, so that nothing is made before it is wanted).
Loader {
    id: loader
    // An absolute address: a relative one would be taken relative to this file.
    property url address
    property bool wanted: false
    property var properties: ({})
    // Whether the item was made as the loader itself was (wanted from the start), not later: set
    // before the item is made, so what it is made with may depend on it.
    property bool madeOnCompletion: false

    function make() {
        if (!loader.wanted)
            return
        if (loader.address == "")
            loader.active = true
        else if (loader.item === null && loader.source == "")
            loader.setSource(loader.address, loader.properties)
    }
    onWantedChanged: make()
    Component.onCompleted: {
        loader.madeOnCompletion = loader.wanted
        make()
    }
}
