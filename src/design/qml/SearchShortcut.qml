import QtQuick

// The desktop's Find key (Ctrl+F) puts the focus in a screen's search field while the field
// shows: declare one beside the field, SearchShortcut { target: searchField }.
Shortcut {
    required property Item target
    sequences: [StandardKey.Find] // qmllint disable unqualified
    enabled: target.visible && target.enabled
    onActivated: target.forceActiveFocus(Qt.ShortcutFocusReason)
}
