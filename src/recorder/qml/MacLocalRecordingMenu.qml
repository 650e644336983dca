import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Recorder

// A local recording's actions, from its row's "…" button.
MacMenu {
    id: menu
    required property MacLocalRecordingRow row
    MacMenuItem {
        text: menu.row.recording ? RecorderViewRules.menuEntry(menu.row.recording) : ""
        onTriggered: menu.row.saved ? menu.row.appModel.openSession(menu.row.recording) : menu.row.appModel.revealAudio(menu.row.recording.id)
    }
    MacMenuSeparator {}
    MacMenuItem {
        objectName: "deleteEntry"
        text: "Delete from this computer\u2026"
        enabled: !menu.row.hasStatus
        onTriggered: menu.row.confirmingDelete = true
    }
}
