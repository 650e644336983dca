import QtQuick

// A selectable note: read-only unless a use says otherwise.
TextEdit {
    id: note
    readOnly: true
}
