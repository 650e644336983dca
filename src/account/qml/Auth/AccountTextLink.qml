import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// A plain text button of the sign-in screens. With `url` it opens that page in the browser,
// and without a usable address it is disabled.
AbstractButton {
    id: control
    property string title
    property url url
    property bool opensPage: false
    property bool underline: true
    property color color: TovrinColor.text
    property font textFont: TovrinFont.font(13.5, Font.Normal)
    signal activated()

    text: title
    font: textFont
    padding: 2
    focusPolicy: Qt.TabFocus
    enabled: !opensPage || String(url) !== ""
    opacity: !enabled ? 0.42 : (down ? 0.72 : 1.0)
    Accessible.name: title
    Accessible.role: opensPage ? Accessible.Link : Accessible.Button
    Accessible.onPressAction: clicked()

    contentItem: Text {
        text: control.title
        textFormat: Text.PlainText
        font.family: control.font.family
        font.pixelSize: control.font.pixelSize
        font.weight: control.font.weight
        font.underline: control.underline
        color: control.color
    }
    background: null
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    onClicked: {
        if (opensPage)
            Qt.openUrlExternally(url)
        activated()
    }
}
