import QtQuick
import Tovrin.Design

// A chat answer in a scrolling page, with a helper that reads facts back from the page.
Rectangle {
    id: root
    width: 480
    height: 600
    color: TovrinColor.background
    property alias answer: answer
    property var probeResult: undefined
    // Counts the answers, so a script that throws (its result undefined) is answered too.
    property int probeAnswers: 0

    function probe(script) {
        probeResult = undefined
        answer.rendererView.runJavaScript(script, function (result) {
            root.probeResult = result
            ++root.probeAnswers
        })
    }

    Flickable {
        anchors.fill: parent
        contentHeight: answer.height + 40
        ChatRichText {
            id: answer
            x: 20
            y: 20
            width: 440
            fontSize: 15
            timeTarget: ({ sessionId: "session-1", durationSeconds: 600 })
        }
    }
}
