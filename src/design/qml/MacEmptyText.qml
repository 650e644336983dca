import QtQuick
import Tovrin.Design

// The quiet line an empty list or page shows, centred in the space it is given.
Text {
    textFormat: Text.PlainText
    font: MacType.body
    color: TovrinColor.secondaryText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    wrapMode: Text.WordWrap
}
