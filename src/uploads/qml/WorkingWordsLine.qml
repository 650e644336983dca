import QtQuick
import Tovrin.Design
import Tovrin.Uploads

// A line of working words: one word of the list every 2.6 seconds, the same word on every line
// on screen, with an optional detail after it.
Row {
    id: root
    // The words, in order (strings; never empty where the cards use it).
    property var words: []
    property string detail
    property bool reduceMotion: false
    property date now: new Date()
    readonly property int index: ProcessingTexts.wordIndex(root.now, root.words.length, root.reduceMotion)
    readonly property string word: root.words.length > 0 ? root.words[Math.min(root.index, root.words.length - 1)] : ""

    spacing: 0
    Accessible.role: Accessible.StaticText
    Accessible.name: (root.words.length > 0 ? root.words[0] : "") + (root.detail !== "" ? ", " + root.detail : "")

    Timer {
        interval: 2600
        repeat: true
        running: root.visible && root.words.length > 1 && !root.reduceMotion
        onTriggered: root.now = new Date()
    }
    // The first word shows at once; later ones fade in.
    property bool ready: false
    Component.onCompleted: ready = true
    onWordChanged: if (root.ready && !root.reduceMotion) fadeIn.restart()

    ShimmerText {
        id: shimmer
        objectName: "workingWord"
        text: root.word + "…"
        font: TovrinFont.font(17, Font.Medium)
        reduceMotion: root.reduceMotion
        Accessible.ignored: true
        NumberAnimation {
            id: fadeIn
            target: shimmer
            property: "opacity"
            from: 0
            to: 1
            duration: 350
            easing.type: Easing.InOutQuad
        }
    }
    Text {
        visible: root.detail !== ""
        text: " · " + root.detail
        textFormat: Text.PlainText
        font: TovrinFont.font(17)
        color: TovrinColor.secondaryText
        Accessible.ignored: true
    }
}
