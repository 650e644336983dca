pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design

// A tooltip for the item it fills, made only while `shown` (a list of rows carries no popup
// per row): beside the item on the right ("right") or centred under it ("below").
//
//   MacHoverTip { anchors.fill: parent; shown: button.hovered; text: "More" }
Item {
    id: hover
    property bool shown: false
    property string text
    property string side: "right"
    property int delay: 600
    // Made by address: the tooltip's popup types load with the first tip shown, not with
    // every item that may show one.
    property QtObject tip: null
    // A press on the item puts its tip away until the pointer leaves: the tip never stays over
    // what the click opened.
    property bool pressedSinceShown: false

    function follow() {
        const wanted = hover.shown && !hover.pressedSinceShown && hover.text !== ""
        if (wanted && hover.tip === null) {
            hover.tip = Qt.createComponent("MacHoverTipLabel.qml").createObject(hover, { hover: hover })
        } else if (!wanted && hover.tip !== null) {
            hover.tip.destroy()
            hover.tip = null
        }
    }
    // Hears presses while shown (made then: a list of rows carries none while no row is hovered).
    property MouseArea pressWatch: null
    function watchPresses() {
        if (hover.shown && hover.pressWatch === null) {
            hover.pressWatch = pressWatcher.createObject(hover) as MouseArea
        } else if (!hover.shown && hover.pressWatch !== null) {
            hover.pressWatch.destroy()
            hover.pressWatch = null
        }
    }
    onShownChanged: {
        if (!hover.shown)
            hover.pressedSinceShown = false
        hover.watchPresses()
        hover.follow()
    }
    onPressedSinceShownChanged: hover.follow()
    onTextChanged: hover.follow()
    // Made while already shown (an item that makes its tip on first hover): shows at once.
    Component.onCompleted: {
        hover.watchPresses()
        hover.follow()
    }

    Component {
        id: pressWatcher
        // Refused, each press goes on to the item under it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onPressed: function(mouse) {
                hover.pressedSinceShown = true
                mouse.accepted = false
            }
        }
    }

}
