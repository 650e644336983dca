import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic

// A rounded text field. Without `lines` it is one line; with `lines` ([least, most]) it grows
// with its text between those line counts. It takes at most `maximumLength` characters; a paste
// beyond that is cut, with a note under the field.
Rectangle {
    id: root
    property string prompt
    property string text
    property var lines: null
    readonly property bool multiline: Array.isArray(lines) && lines.length === 2
    readonly property Item editor: multiline ? area : single
    property int maximumLength: multiline ? guard.textLimit : guard.lineLimit
    readonly property bool wasCut: guard.cut

    TextLengthGuard {
        id: guard
        target: root.editor
        limit: root.maximumLength
    }

    implicitWidth: 240
    implicitHeight: Math.max(30, multiline ? areaHeight + 14 : single.implicitHeight)
    radius: 8
    color: TovrinColor.softChip

    FontMetrics {
        id: metrics
        font: MacType.body
    }
    readonly property real areaHeight: {
        if (!multiline)
            return 0
        const line = metrics.lineSpacing
        const least = Math.max(1, lines[0]) * line
        const most = Math.max(lines[0], lines[1]) * line
        return Math.min(Math.max(area.contentHeight, least), most)
    }

    TextField {
        id: single
        visible: !root.multiline
        anchors.fill: parent
        leftPadding: 10
        rightPadding: 10
        topPadding: 7
        bottomPadding: 7
        background: null
        font: MacType.body
        color: TovrinColor.text
        placeholderText: root.prompt
        placeholderTextColor: TovrinColor.secondaryText
        selectByMouse: true
        text: guard.fitted(root.text)
        onTextChanged: if (guard.isEdit(text, root.text)) root.text = text
    }

    Flickable {
        id: flick
        visible: root.multiline
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        clip: true
        contentWidth: width
        contentHeight: area.contentHeight
        boundsBehavior: Flickable.StopAtBounds

        TextArea.flickable: TextArea {
            id: area
            padding: 0
            background: null
            wrapMode: TextEdit.Wrap
            font: MacType.body
            color: TovrinColor.text
            placeholderText: root.prompt
            placeholderTextColor: TovrinColor.secondaryText
            selectByMouse: true
            text: guard.fitted(root.text)
            onTextChanged: if (guard.isEdit(text, root.text)) root.text = text
        }
    }

    // Said under the field once a paste or a drop was cut to what the field takes.
    Text {
        objectName: "limitNote"
        visible: guard.cut
        anchors.top: parent.bottom
        anchors.topMargin: 2
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        text: guard.note
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: MacType.detail
        color: TovrinColor.systemRed
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
