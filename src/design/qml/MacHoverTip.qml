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
    property MacToolTip tip: null
    // A press on the item puts its tip away until the pointer leaves: the tip never stays over
    // what the click opened.
    property bool pressedSinceShown: false

    function follow() {
        const wanted = hover.shown && !hover.pressedSinceShown && hover.text !== ""
        if (wanted && hover.tip === null) {
            hover.tip = maker.createObject(hover) as MacToolTip
        } else if (!wanted && hover.tip !== null) {
            hover.tip.destroy()
            hover.tip = null
        }
    }
    onShownChanged: {
        if (!hover.shown)
            hover.pressedSinceShown = false
        hover.follow()
    }
    onPressedSinceShownChanged: hover.follow()
    // Hears presses without taking them: refused, each goes on to the item under it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: function(mouse) {
            hover.pressedSinceShown = true
            mouse.accepted = false
        }
    }
    onTextChanged: hover.follow()

    Component {
        id: maker
        MacToolTip {
            objectName: "hoverTip"
            delay: hover.delay
            text: hover.text
            x: hover.side === "right" ? hover.width + 16 : (hover.width - width) / 2
            y: hover.side === "right" ? (hover.height - height) / 2 : hover.height + 6
            Component.onCompleted: open()
        }
    }
}
