import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// The composer: a text field that grows from 1 to 5 lines and a round send button. Return asks
// the screen to submit (which may pick a mention); the button always sends. `text` follows
// the screen's draft; typing only reports `edited`, so that binding is never replaced and a
// draft the screen empties (after a send) empties the field.
Item {
    id: root
    property string text
    property string placeholder
    property bool canSend
    property bool readOnly
    readonly property bool composerFocused: field.activeFocus
    // The most a message takes (the thread's view model says); a paste beyond it is cut, with a
    // note over the field.
    property int maximumLength: 5000
    readonly property bool wasCut: guard.cut
    signal submitted()
    signal sendClicked()
    signal edited(string text)

    function focusField() { field.forceActiveFocus() }
    // Puts the caret at the end after the screen rewrote the text (a picked mention).
    function moveCaretToEnd() { field.cursorPosition = field.length }

    implicitHeight: card.implicitHeight + (limitNote.visible ? limitNote.height + 4 : 0)

    TextLengthGuard {
        id: guard
        target: field
        limit: root.maximumLength
    }
    Text {
        id: limitNote
        objectName: "limitNote"
        visible: guard.cut
        anchors.top: parent.top
        anchors.left: card.left
        anchors.leftMargin: 16
        anchors.right: card.right
        text: guard.note
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: MacType.detail
        color: TovrinColor.systemRed
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    CardBackground {
        id: card
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(680, root.width)
        implicitHeight: row.implicitHeight + 16
        cornerRadius: 24
        fill: TovrinColor.cardRaised
        border: TovrinColor.composerBorder

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 8

            FontMetrics {
                id: metrics
                font: field.font
            }
            ScrollView {
                id: scroller
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignBottom
                Layout.preferredHeight: Math.min(Math.max(field.implicitHeight, metrics.lineSpacing + 8),
                                                 metrics.lineSpacing * 5 + 8)
                TextArea {
                    id: field
                    objectName: "discussionComposerField"
                    text: guard.fitted(root.text)
                    onTextChanged: if (guard.isEdit(text, root.text)) root.edited(text)
                    enabled: !root.readOnly
                    placeholderText: root.placeholder
                    placeholderTextColor: TovrinColor.secondaryText
                    font: TovrinFont.font(13.5)
                    color: TovrinColor.text
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    background: null
                    topPadding: 4
                    bottomPadding: 4
                    leftPadding: 0
                    rightPadding: 0
                    Accessible.role: Accessible.EditableText
                    Accessible.name: root.placeholder
                    Keys.onPressed: event => {
                        // Return submits; Shift+Return writes a line break.
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                && !(event.modifiers & Qt.ShiftModifier)) {
                            event.accepted = true
                            root.submitted()
                        }
                    }
                }
            }
            Rectangle {
                objectName: "discussionSendButton"
                Layout.alignment: Qt.AlignBottom
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: root.canSend ? TovrinColor.primaryAction : TovrinColor.disabledFill
                Accessible.role: Accessible.Button
                Accessible.name: "Send message"
                Accessible.onPressAction: if (root.canSend) root.sendClicked()
                Text {
                    anchors.centerIn: parent
                    text: "\u2191"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(16, Font.Bold)
                    color: root.canSend ? TovrinColor.onPrimaryAction : TovrinColor.secondaryText
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: root.canSend
                    cursorShape: root.canSend ? Qt.PointingHandCursor : Qt.ArrowCursor
                    onClicked: root.sendClicked()
                }
            }
        }
    }
}
