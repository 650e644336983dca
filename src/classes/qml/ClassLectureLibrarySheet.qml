pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// "Add saved lecture": the user's own saved lectures that are not in the class yet, narrowed
// by a search; a click adds that lecture at once.
Popup {
    id: sheet
    required property ClassSeriesWorkspaceModel model

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: 480
    height: 460
    modal: true
    padding: 0
    visible: sheet.model.library.shown
    closePolicy: Popup.CloseOnEscape
    onClosed: sheet.model.library.shown = false
    background: MacSheetBackground {}

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0
        objectName: "classLibrarySheet"
        Accessible.role: Accessible.Dialog
        Accessible.name: "Add saved lecture"
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 20
            Layout.bottomMargin: 14
            Text {
                Layout.fillWidth: true
                text: "Add saved lecture"
                textFormat: Text.PlainText
                font: TovrinFont.font(17, Font.DemiBold)
                color: TovrinColor.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            MacButtonStyle {
                objectName: "librarySheetDone"
                kind: "secondary"
                text: "Done"
                onClicked: sheet.model.library.shown = false
            }
        }
        MacSearchField {
            objectName: "librarySearch"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            prompt: "Find a lecture"
            text: sheet.model.library.query
            onTextChanged: if (sheet.model.library.query !== text) sheet.model.library.query = text
        }
        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            Layout.bottomMargin: 12
            text: "A lecture in another class moves here."
            textFormat: Text.PlainText
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: TovrinColor.separator }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ListView {
                id: list
                objectName: "libraryList"
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                clip: true
                spacing: 1
                model: sheet.model.rows.libraryRows
                ScrollBar.vertical: ScrollBar {}
                delegate: MacLectureLibraryRow {
                    required property string sessionId
                    objectName: "libraryRow-" + sessionId
                    width: list.width
                    enabled: sheet.model.libraryRowsEnabled
                    onClicked: sheet.model.addFromLibrary(sessionId)
                }
            }
            // Error, loading or empty, over the list.
            ColumnLayout {
                objectName: "libraryOverlay"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: sheet.model.libraryOverlay !== ClassSeriesWorkspaceModel.NoOverlay
                spacing: 10
                Text {
                    objectName: "libraryOverlayText"
                    Layout.fillWidth: true
                    visible: sheet.model.libraryOverlay === ClassSeriesWorkspaceModel.LibraryError || sheet.model.libraryOverlay === ClassSeriesWorkspaceModel.LibraryEmpty
                    text: sheet.model.libraryOverlay === ClassSeriesWorkspaceModel.LibraryError ? sheet.model.library.error
                                                                 : sheet.model.library.emptyText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font: TovrinFont.font(13.5)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MacButtonStyle {
                    objectName: "libraryRetry"
                    Layout.alignment: Qt.AlignHCenter
                    visible: sheet.model.libraryOverlay === ClassSeriesWorkspaceModel.LibraryError
                    kind: "secondary"
                    text: "Retry loading"
                    onClicked: sheet.model.retryLibrary()
                }
                TovrinSpinner {
                    Layout.alignment: Qt.AlignHCenter
                    visible: sheet.model.libraryOverlay === ClassSeriesWorkspaceModel.LibraryLoading
                    running: visible
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                }
            }
        }
        // While a lecture is being added.
        ColumnLayout {
            visible: sheet.model.activity.busy
            Layout.fillWidth: true
            spacing: 0
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: TovrinColor.separator }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                spacing: 8
                TovrinSpinner {
                    running: sheet.model.activity.busy
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                }
                Text {
                    Layout.fillWidth: true
                    text: "Adding lecture…"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.secondaryText
                }
            }
        }
    }
}
