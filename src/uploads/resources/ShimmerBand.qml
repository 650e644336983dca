// Kept as a resource, outside the module's linted types: the view loads it by address only when
// the masking effect is installed.
import QtQuick
import Qt5Compat.GraphicalEffects
import Tovrin.Design

// The band of a shimmering word: a gradient 0.7 of the word wide, shown only through its letters.
Item {
    id: root
    property string text
    property font font
    property real phase: -1.0

    Item {
        id: band
        anchors.fill: parent
        visible: false
        Rectangle {
            x: root.phase * root.width
            width: root.width * 0.7
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: Qt.alpha(TovrinColor.text, 0) }
                GradientStop { position: 0.5; color: TovrinColor.text }
                GradientStop { position: 1.0; color: Qt.alpha(TovrinColor.text, 0) }
            }
        }
    }
    Text {
        id: letters
        anchors.fill: parent
        visible: false
        text: root.text
        textFormat: Text.PlainText
        font: root.font
    }
    OpacityMask {
        anchors.fill: parent
        source: band
        maskSource: letters
    }
}
