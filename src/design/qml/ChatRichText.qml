import QtQuick
import Tovrin.Design

// An answer of an Ask chat, or a piece of study text. Text without mark-up is shown as plain,
// selectable text; text with mark-up (or with transcript times to link) goes to the renderer
// page, which reports its height.
Item {
    id: root
    property string markdown
    property real fontSize: 15
    property string mode: "chat"          // "chat" or "study"
    property bool secondary: false
    property int weight: Font.Normal
    // {sessionId, durationSeconds} on screens that show answers about one session: times in
    // chat answers then open that session's transcript.
    property var timeTarget: null
    property bool dark: TovrinColor.dark

    readonly property alias viewModel: model
    readonly property bool rendered: model.rendered
    // The renderer's web view while the rendered path is shown.
    readonly property Item rendererView: renderer.item as Item

    implicitWidth: 320
    implicitHeight: rendered ? model.frameHeight : plain.implicitHeight

    ChatRichTextViewModel {
        id: model
        markdown: root.markdown
        fontSize: root.fontSize
        mode: root.mode
        timeTarget: root.timeTarget
    }

    // A streamed answer grows at its end: the new piece is appended, so only the last paragraph
    // is laid out again (and a selection the reader is making stays).
    function showPlain() {
        const next = root.rendered ? "" : root.markdown
        if (next === plain.shown)
            return
        if (plain.shown.length > 0 && next.length > plain.shown.length && next.startsWith(plain.shown))
            plain.insert(plain.length, next.substring(plain.shown.length))
        else
            plain.text = next
        plain.shown = next
    }
    onMarkdownChanged: showPlain()
    onRenderedChanged: showPlain()

    TextEdit {
        id: plain
        // What the document holds, as given (the text property reads paragraph breaks back).
        property string shown: ""
        visible: !root.rendered
        width: parent.width
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        horizontalAlignment: TextEdit.AlignLeft
        font: TovrinFont.font(root.fontSize, root.weight)
        color: root.secondary ? TovrinColor.secondaryText : TovrinColor.text
        selectionColor: TovrinColor.lime
        selectedTextColor: TovrinColor.text
        onTextChanged: DesignRules.applyLineSpacing(textDocument, 0.4 * root.fontSize)
        Component.onCompleted: {
            root.showPlain()
            DesignRules.applyLineSpacing(textDocument, 0.4 * root.fontSize)
        }
    }

    WebViewLoader {
        id: renderer
        wanted: root.rendered
        width: parent.width
        height: model.frameHeight
        // By URL, so the web view module (and the web engine with it) loads with the first
        // rendered answer. The loader keeps the answer for each time it becomes active again.
        Component.onCompleted: load("qrc:/Tovrin/Design/resources/ChatRendererHost.qml", { answer: root })
    }
}
