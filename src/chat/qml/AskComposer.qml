import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Chat

// The input bar of an Ask chat: attach, the question field (one to six lines, then it scrolls),
// and Send, which becomes Stop while an answer runs. Return sends; Shift+Return breaks the line.
Item {
    id: root
    property string text
    property bool isSending: false
    property bool hasAttachments: false
    property bool isAddingFiles: false
    property string placeholder
    signal attach()
    signal stop()
    signal send()
    // The typed text changed (the host keeps the draft).
    signal edited(string text)
    // Keys the host looks at before the field (a list of suggestions over it): a function taking
    // the key and answering whether it handled it.
    property var keyFilter: null

    readonly property alias field: field
    // The most the question takes (the host's view model says); a paste beyond it is cut, with
    // a note over the field.
    property int maximumLength: 20000
    readonly property bool wasCut: guard.cut
    readonly property bool sendEnabled: SessionAskRules.sendEnabled(root.isSending, root.isAddingFiles,
                                                                    root.hasAttachments, root.text)

    implicitHeight: Math.max(30, fieldBox.height) + (limitNote.visible ? limitNote.height + 4 : 0)

    TextLengthGuard {
        id: guard
        target: field
        limit: root.maximumLength
    }

    function submit() {
        if (SessionAskRules.returnSends(root.isSending, root.isAddingFiles))
            root.send()
    }

    Item {
        id: attachButton
        objectName: "askAttachButton"
        anchors.bottom: parent.bottom
        width: 28
        height: 30
        enabled: !root.isSending
        opacity: enabled ? 1 : 0.4
        Accessible.role: Accessible.Button
        Accessible.name: "Attach a file"
        Accessible.onPressAction: if (enabled) root.attach()
        ToolTip.visible: attachMouse.containsMouse
        ToolTip.text: "Attach a file"
        ToolTip.delay: 600
        TovrinIcon {
            anchors.centerIn: parent
            name: "paperclip"
            color: TovrinColor.text
            implicitWidth: 15
            implicitHeight: 15
        }
        MouseArea {
            id: attachMouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: root.attach()
        }
    }

    TovrinSpinner {
        id: adding
        objectName: "askAddingFiles"
        anchors.left: attachButton.right
        anchors.leftMargin: 8
        anchors.bottom: parent.bottom
        visible: root.isAddingFiles
        running: visible
        width: visible ? 30 : 0
        height: 30
        Accessible.name: "Adding photo"
        ToolTip.visible: visible && addingHover.hovered
        ToolTip.text: "Adding photo…"
        HoverHandler { id: addingHover }
    }

    Rectangle {
        id: fieldBox
        anchors.left: adding.visible ? adding.right : attachButton.right
        anchors.leftMargin: 8
        anchors.right: sendButton.left
        anchors.rightMargin: 8
        anchors.bottom: parent.bottom
        radius: 8
        color: TovrinColor.softChip
        readonly property real lineHeight: fontMetrics.lineSpacing
        // An empty field is as tall as its placeholder, which wraps rather than running under
        // the Send button.
        readonly property real textHeight: field.text.length === 0 ? Math.max(field.contentHeight, hint.implicitHeight)
                                                                    : field.contentHeight
        height: Math.min(textHeight, 6 * lineHeight) + 14

        FontMetrics { id: fontMetrics; font: MacType.body }

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 7
            anchors.bottomMargin: 7
            clip: true
            contentWidth: width
            contentHeight: fieldBox.textHeight
            boundsBehavior: Flickable.StopAtBounds
            // Keep the cursor in view once the text scrolls.
            function ensureVisible(r) {
                if (contentY >= r.y)
                    contentY = r.y
                else if (contentY + height <= r.y + r.height)
                    contentY = r.y + r.height - height
            }

            TextEdit {
                id: field
                objectName: "askField"
                width: scroller.width
                text: guard.fitted(root.text)
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                // A Tab stop like the buttons around it (Tab moves on: see Keys.onPressed).
                activeFocusOnTab: true
                font: MacType.body
                color: TovrinColor.text
                selectionColor: TovrinColor.lime
                selectedTextColor: TovrinColor.text
                Accessible.role: Accessible.EditableText
                Accessible.name: root.placeholder
                onTextChanged: if (guard.isEdit(text, root.text)) root.edited(text)
                onCursorRectangleChanged: scroller.ensureVisible(cursorRectangle)
                Keys.onPressed: function (event) {
                    if (root.keyFilter && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                        event.accepted = root.keyFilter(event.key) === true
                    // Tab not taken by the filter (a highlighted mention) moves the focus on.
                    if (!event.accepted && (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)) {
                        const forward = event.key === Qt.Key_Tab
                        const next = field.nextItemInFocusChain(forward)
                        if (next && next !== field)
                            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                        event.accepted = true
                    }
                }
                Keys.onReturnPressed: function (event) {
                    if (event.modifiers & Qt.ShiftModifier) {
                        event.accepted = false
                        return
                    }
                    root.submit()
                }
                Keys.onEnterPressed: function (event) {
                    if (event.modifiers & Qt.ShiftModifier) {
                        event.accepted = false
                        return
                    }
                    root.submit()
                }

                Text {
                    id: hint
                    objectName: "askPlaceholder"
                    visible: field.text.length === 0
                    width: field.width
                    wrapMode: Text.Wrap
                    text: root.placeholder
                    textFormat: Text.PlainText
                    font: MacType.body
                    color: TovrinColor.secondaryText
                }
            }
        }
    }

    Text {
        id: limitNote
        objectName: "limitNote"
        visible: guard.cut
        anchors.left: fieldBox.left
        anchors.right: fieldBox.right
        anchors.bottom: fieldBox.top
        anchors.bottomMargin: 4
        text: guard.note
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: MacType.detail
        color: TovrinColor.systemRed
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MacButtonStyle {
        id: sendButton
        objectName: "askSendButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        text: root.isSending ? "Stop" : "Send"
        kind: root.isSending ? "secondary" : "primary"
        enabled: root.sendEnabled
        Accessible.name: root.isSending ? "Stop generating" : "Send message"
        onClicked: root.isSending ? root.stop() : root.send()
    }
}
