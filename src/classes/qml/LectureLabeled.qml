import QtQuick
import Tovrin.Design

// A small caption above its content.
Column {
    id: labeled
    required property string caption
    spacing: 6

    Text {
        width: labeled.width
        text: labeled.caption
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(12, Font.DemiBold)
        color: TovrinColor.secondaryText
    }
}
