import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Backend
import Tovrin.Design
import Tovrin.Recorder

// A session whose capture failed on the server ("Not created"), with its retry.
RowLayout {
    id: row
    property var session
    // The session list the retry goes through.
    property NativeSessionStore sessionStore
    signal open(var rowData)

    readonly property bool lecture: session ? session.isLecture : false
    readonly property alias retrying: state.retrying
    readonly property alias retryError: state.retryError

    MacFailedSessionRowModel {
        id: state
        store: row.sessionStore
        session: row.session // qmllint disable type
    }

    spacing: 12
    implicitHeight: Math.max(72, main.implicitHeight + 16)
    Accessible.role: Accessible.Grouping

    PressableStyle {
        id: main
        Layout.fillWidth: true
        ToolTip.visible: hovered
        ToolTip.text: "Open session"
        Accessible.description: "Opens the session"
        onClicked: row.open(state.rowData())
        contentItem: RowLayout { // qmllint disable deferred-property-id
            spacing: 12
            Rectangle {
                width: 42
                height: 42
                radius: 21
                Accessible.ignored: true
                color: row.lecture ? TovrinColor.failedRowLectureFill : TovrinColor.softChip
                TovrinIcon {
                    id: icon
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: row.lecture ? "graduationcap" : "waveform"
                    visible: available
                    color: row.lecture ? TovrinColor.limeDark : TovrinColor.failedRowGlyph
                }
                Text {
                    anchors.centerIn: parent
                    visible: !icon.available
                    text: row.lecture ? "\u25B2" : "\u223F"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(16, Font.DemiBold)
                    color: icon.color
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 3
                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: state.title
                    textFormat: Text.PlainText
                    font: TovrinFont.font(16, Font.DemiBold)
                    color: TovrinColor.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "meta"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: state.metaText
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.secondaryText
                    maximumLineCount: 1
                }
                Text {
                    objectName: "failureLine"
                    Layout.fillWidth: true
                    text: state.failureLine
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.secondaryText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "retryError"
                    Layout.fillWidth: true
                    visible: state.retryError.length > 0
                    text: state.retryError
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.systemRed
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    CapsuleButton {
        objectName: "retryButton"
        isPrimary: true
        title: state.retrying ? "Retrying\u2026" : "Retry"
        enabled: !state.retrying
        onClicked: state.startRetry()
    }
}
