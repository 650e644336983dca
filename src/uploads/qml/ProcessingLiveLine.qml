import QtQuick
import Tovrin.Design
import Tovrin.Uploads

// The line under a progress card: a countdown to a restart or retry, or how long ago the server
// last reported progress. Refreshed every second while on screen; empty when there is nothing.
Item {
    id: root
    property bool hasLive: false
    property date heartbeatAt: new Date(NaN)
    property date resumeAt: new Date(NaN)
    property string resumeReason
    property int attempt: 0
    property date now: new Date()
    readonly property string text: ProcessingTexts.liveText(root.hasLive, root.heartbeatAt, root.resumeAt,
                                                             root.resumeReason, root.attempt, root.now)

    implicitWidth: label.implicitWidth
    implicitHeight: root.text === "" ? 0 : label.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: root.text

    Timer {
        interval: 1000
        repeat: true
        running: root.visible && root.hasLive
        onTriggered: root.now = new Date()
    }
    Text {
        id: label
        objectName: "liveLine"
        width: root.width
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(13)
        color: TovrinColor.secondaryText
    }
}
