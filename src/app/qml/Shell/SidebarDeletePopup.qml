import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.App
import Tovrin.Sessions

// The sidebar's one confirmation for deleting or leaving, over the window. Escape and Cancel go
// through the sheet's model, which ignores them while a removal runs. Its own file, made the
// first time a deletion asks: the popup's types do not load with the sidebar.
Popup {
    id: deletePopup
    required property TovrinMacSidebarModel sidebar
    objectName: "deleteSheetPopup"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    visible: deletePopup.sidebar.deleteSheet !== null
    // The sheet draws its own face.
    background: Item {}
    // Made by address: Qt 6.4's Loader refuses a component declared in this file (a bound
    // component made in the loader's own context), and the popup showed empty.
    contentItem: Loader {
        readonly property MacDeleteConfirmSheetModel sheet: deletePopup.sidebar.deleteSheet
        focus: true
        function showSheet() {
            if (sheet !== null)
                setSource("qrc:/Tovrin/Sessions/MacDeleteConfirmSheet.qml", { model: sheet })
            else
                source = ""
        }
        onSheetChanged: showSheet()
        Component.onCompleted: showSheet()
    }
}
