import QtQuick
import QtQuick.Layouts
import Tovrin.Backend
import Tovrin.Design
import Tovrin.Recorder

// The recordings kept on this computer, then the sessions whose capture failed on the server.
// appModel gives visibleRecordings, uploadStatus (by recording id, each with a title) and the
// actions saveNow(id), deleteRecording(id), revealAudio(id) and openSession(recording).
// sessionStore is the session list a failed session's retry goes through.
Item {
    id: list
    property var appModel
    property NativeSessionStore sessionStore
    property bool inCard: false
    property bool unsavedOnly: false
    property var failedSessions: []
    signal openSession(var rowData)

    // One row per recording; a change of one recording updates its row alone.
    readonly property RecordingListModel recordings: RecordingListModel {
        recordings: list.appModel ? list.appModel.visibleRecordings : []
        unsavedOnly: list.unsavedOnly
    }
    readonly property bool empty: recordings.count === 0 && failedSessions.length === 0

    implicitWidth: empty ? emptyCard.implicitWidth : filled.implicitWidth
    implicitHeight: empty ? emptyCard.implicitHeight : filled.implicitHeight

    CardBackground {
        id: emptyCard
        objectName: "emptyCard"
        visible: list.empty
        anchors.fill: parent
        cornerRadius: 20
        implicitWidth: emptyColumn.implicitWidth + 36
        implicitHeight: emptyColumn.implicitHeight + 36
        ColumnLayout {
            id: emptyColumn
            anchors.fill: parent
            anchors.margins: 18
            spacing: 5
            Text {
                text: "No recordings yet"
                textFormat: Text.PlainText
                font: TovrinFont.font(16, Font.DemiBold)
                color: TovrinColor.text
            }
            Text {
                Layout.fillWidth: true
                text: "Meetings and lectures you record appear here, and in Tovrin on the web and on your iPhone."
                textFormat: Text.PlainText
                font: TovrinFont.font(13.5)
                color: TovrinColor.secondaryText
                wrapMode: Text.WordWrap
            }
        }
    }

    CardBackground {
        id: filled
        visible: !list.empty
        anchors.fill: parent
        cornerRadius: 20
        fill: list.inCard ? TovrinColor.card : "transparent"
        implicitWidth: rows.implicitWidth + (list.inCard ? 32 : 0)
        implicitHeight: rows.implicitHeight + (list.inCard ? 12 : 0)

        // A column, not a layout: Qt Quick Layouts 6.4 can still hold a row the repeater has
        // deleted and crash when the list is resized before it lays itself out again.
        Column {
            id: rows
            objectName: "rows"
            anchors.fill: parent
            anchors.leftMargin: list.inCard ? 16 : 0
            anchors.rightMargin: list.inCard ? 16 : 0
            anchors.topMargin: list.inCard ? 6 : 0
            anchors.bottomMargin: list.inCard ? 6 : 0
            spacing: 0

            Repeater {
                model: list.recordings
                ColumnLayout {
                    id: entry
                    required property var recording
                    required property int index
                    width: rows.width // qmllint disable unqualified
                    spacing: 0
                    MacLocalRecordingRow {
                        Layout.fillWidth: true
                        appModel: list.appModel // qmllint disable unqualified
                        recording: entry.recording
                        status: list.appModel && list.appModel.uploadStatus ? list.appModel.uploadStatus[entry.recording.id] : undefined // qmllint disable unqualified
                    }
                    Rectangle {
                        objectName: "separator"
                        visible: entry.index < list.recordings.count - 1 || list.failedSessions.length > 0 // qmllint disable unqualified
                        Layout.fillWidth: true
                        Layout.leftMargin: 56
                        implicitHeight: 0.5
                        color: TovrinColor.separator
                    }
                }
            }
            Repeater {
                model: list.failedSessions
                ColumnLayout {
                    id: failedEntry
                    required property var modelData
                    required property int index
                    width: rows.width // qmllint disable unqualified
                    spacing: 0
                    MacFailedSessionRow {
                        Layout.fillWidth: true
                        session: failedEntry.modelData
                        sessionStore: list.sessionStore // qmllint disable unqualified
                        onOpen: rowData => list.openSession(rowData)
                    }
                    Rectangle {
                        objectName: "separator"
                        visible: failedEntry.index < list.failedSessions.length - 1 // qmllint disable unqualified
                        Layout.fillWidth: true
                        Layout.leftMargin: 56
                        implicitHeight: 0.5
                        color: TovrinColor.separator
                    }
                }
            }
        }
    }
}
