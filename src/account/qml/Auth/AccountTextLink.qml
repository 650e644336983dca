import QtQuick
import Tovrin.Design

// A plain text button of the sign-in screens. With `url` it opens that page in the browser,
// and without a usable address it is disabled.
AccountPressable {
    id: control
    property string title
    property url url
    property bool opensPage: false
    property bool underline: true
    property color color: TovrinColor.text
    property font textFont: TovrinFont.font(13.5, Font.Normal)
    readonly property font font: textFont
    signal activated()

    text: title
    padding: 2
    implicitWidth: label.implicitWidth + leftPadding + rightPadding
    implicitHeight: label.implicitHeight + topPadding + bottomPadding
    enabled: !opensPage || String(url) !== ""
    pressLook: false
    opacity: !enabled ? 0.42 : (down ? 0.72 : 1.0)
    Accessible.role: opensPage ? Accessible.Link : Accessible.Button

    Text {
        id: label
        x: control.leftPadding
        y: control.topPadding
        width: control.availableWidth
        height: Math.max(0, control.height - control.topPadding - control.bottomPadding)
        text: control.title
        textFormat: Text.PlainText
        font.family: control.font.family
        font.pixelSize: control.font.pixelSize
        font.weight: control.font.weight
        font.underline: control.underline
        color: control.color
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    onClicked: {
        if (opensPage)
            Qt.openUrlExternally(url)
        activated()
    }
}
