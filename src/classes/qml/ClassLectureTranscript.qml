import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// The chosen lecture's transcript inside the class page, with the passage the user came for
// shown above it.
ColumnLayout {
    id: root
    property string transcript
    property string sourceQuery
    spacing: 12

    Rectangle {
        objectName: "transcriptSourceQuote"
        visible: root.sourceQuery !== ""
        Layout.fillWidth: true
        implicitHeight: quote.implicitHeight + 24
        radius: 14
        color: TovrinColor.paleLime
        Text {
            id: quote
            anchors.fill: parent
            anchors.margins: 12
            text: "\u201C" + root.sourceQuery + "\u201D"
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(15)
            color: TovrinColor.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Text {
        objectName: "classTranscriptText"
        Layout.fillWidth: true
        text: root.transcript !== "" ? root.transcript : "No transcript yet."
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        lineHeight: 1.25
        font: TovrinFont.font(15)
        color: root.transcript !== "" ? TovrinColor.text : TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
