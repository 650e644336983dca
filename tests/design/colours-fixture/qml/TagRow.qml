// Input of the colour check's own test (check-colours.sh), never loaded: the check must name
// the literal and the mix made from the palette's text, as expected.txt lists, and not the
// palette member.
import QtQuick
import Tovrin.Design

Text {
    color: "#1a7f43"
    linkColor: Qt.rgba(TovrinColor.text.r, TovrinColor.text.g, TovrinColor.text.b, 0.5)
    style: Text.Outline
    styleColor: TovrinColor.background
}
