import QtQuick
import QtQuick.Layouts
import Tovrin.App
import Tovrin.Design
import Tovrin.Recorder

// "Not saved yet": the local recordings not saved and the sessions whose capture failed, with
// their open and retry actions. Shows nothing when there are none.
ColumnLayout {
    id: root
    property MacUnsavedRecordingsCardModel model: MacUnsavedRecordingsCardModel {}
    // The session the user opens from the card (a SessionRowData).
    signal openSession(var rowData)

    visible: model.shows
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        Text {
            objectName: "unsavedTitle"
            text: "Not saved yet"
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item { Layout.fillWidth: true }
        Row {
            objectName: "offlineLabel"
            visible: !root.model.isOnline
            spacing: 4
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: "wifi.slash"
                color: TovrinColor.secondaryText
                visible: available
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Offline"
                textFormat: Text.PlainText
                font: TovrinFont.font(12, Font.Medium)
                color: TovrinColor.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
    MacLocalRecordingsList {
        objectName: "unsavedList"
        Layout.fillWidth: true
        inCard: true
        unsavedOnly: true
        appModel: root.model.appModel
        sessionStore: root.model.sessionStore
        failedSessions: root.model.failedSessions
        onOpenSession: rowData => root.openSession(rowData)
    }
}
