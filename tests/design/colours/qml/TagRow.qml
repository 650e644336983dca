import QtQuick
import Tovrin.Design

Text {
    color: "#1a7f43"
    linkColor: Qt.rgba(TovrinColor.text.r, TovrinColor.text.g, TovrinColor.text.b, 0.5)
    style: Text.Outline
    styleColor: TovrinColor.background
}
