import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// The materials tab of a lecture's side panel: the tab header, then the reader of one material
// or the library (the add zone or the owner note, the status line and one card per material).
Item {
    id: root
    objectName: "lectureMaterialsPanel"
    required property MacLectureMaterialsPanelModel model
    required property int tab
    property string tutorTitle: "Ask Tovrin"
    signal tabChosen(int tab)

    readonly property real uiScale: model.scaleFor(width)
    readonly property real inset: 24 * uiScale

    Component.onCompleted: root.model.start()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8 + 12 * root.uiScale
            Layout.leftMargin: root.inset
            Layout.rightMargin: root.inset
            MacPanelTabs {
                tab: root.tab
                tutorTitle: root.tutorTitle
                onChosen: (value) => root.tabChosen(value)
            }
            Item { Layout.fillWidth: true }
        }

        Loader {
            objectName: "lectureMaterialsReaderSlot"
            Layout.fillWidth: true
            Layout.fillHeight: true
            active: root.model.isReading
            visible: active
            sourceComponent: Item {
                MacMaterialReaderModel {
                    id: reader
                    resources: root.model.resources // qmllint disable unqualified
                    account: root.model.account // qmllint disable unqualified
                }
                MacMaterialReader {
                    anchors.fill: parent
                    reader: reader
                    onBack: root.model.back() // qmllint disable unqualified
                }
                function show() {
                    reader.open(root.model.readingId, root.model.readingName, root.model.readingFormat, // qmllint disable unqualified
                                root.model.readingPageCount)
                    if (root.model.requestId.length > 0)
                        reader.request(root.model.requestId, root.model.requestDocumentId, root.model.requestPage)
                }
                Connections {
                    target: root.model // qmllint disable unqualified
                    function onReadingChanged() { if (root.model.isReading) show() } // qmllint disable unqualified
                    function onRequestChanged() {
                        reader.request(root.model.requestId, root.model.requestDocumentId, root.model.requestPage) // qmllint disable unqualified
                    }
                }
                Component.onCompleted: show()
            }
        }

        ScrollView {
            objectName: "lectureMaterialsLibrary"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !root.model.isReading
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOff
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

            ColumnLayout {
                x: root.inset
                width: root.width - 2 * root.inset
                spacing: 16

                MacMaterialDropZone {
                    visible: root.model.canManage
                    Layout.fillWidth: true
                    model: root.model
                }
                Text {
                    visible: !root.model.canManage
                    Layout.fillWidth: true
                    text: "Materials are managed by the lecture owner."
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font: TovrinFont.font(13)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                // Status line.
                ColumnLayout {
                    objectName: "lecture-materials-error"
                    visible: root.model.statusKind === MacLectureMaterialsPanelModel.Failure
                    Layout.fillWidth: true
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        text: root.model.statusText
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(12.5)
                        color: TovrinColor.systemRed
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    MacMaterialButtonStyle {
                        objectName: "lecture-materials-retry"
                        visible: root.model.retryTitle.length > 0
                        text: root.model.retryTitle
                        onClicked: root.model.retry()
                    }
                }
                RowLayout {
                    objectName: "lecture-materials-progress"
                    visible: root.model.statusKind === MacLectureMaterialsPanelModel.Progress
                    Layout.fillWidth: true
                    spacing: 8
                    TovrinSpinner {
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        running: parent.visible
                    }
                    Text {
                        Layout.fillWidth: true
                        text: root.model.statusText
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(12.5)
                        color: TovrinColor.limeDark
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }

                Column {
                    visible: root.model.hasDocuments
                    Layout.fillWidth: true
                    spacing: 12
                    Repeater {
                        model: root.model.documents
                        delegate: MacMaterialDocumentCard {
                            required property string documentId
                            width: parent.width
                            canManage: root.model.canManage // qmllint disable unqualified
                            removeEnabled: !root.model.working // qmllint disable unqualified
                            onRead: root.model.open(documentId) // qmllint disable unqualified
                            onRemove: root.model.askRemove(documentId) // qmllint disable unqualified
                        }
                    }
                }
                Text {
                    visible: !root.model.hasDocuments
                    Layout.fillWidth: true
                    Layout.topMargin: 24
                    horizontalAlignment: Text.AlignHCenter
                    text: "No materials yet"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(14)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Item { Layout.preferredHeight: 8 }
            }
        }
    }

    MacDialog {
        id: removeDialog
        objectName: "lectureMaterialRemoveDialog"
        title: "Remove this material?"
        width: Math.min(root.width - 32, 360)
        height: 190
        visible: root.model.confirmingRemove
        onClosed: root.model.dismissRemove()
        contentItem: Text {
            text: "The slides stay in your notes until you rebuild the class view."
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(13)
            color: TovrinColor.text
        }
        footer: MacDialogButtons {
            MacButtonStyle {
                kind: "secondary"
                text: "Keep"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole // qmllint disable type
            }
            MacButtonStyle {
                objectName: "lectureMaterialRemoveConfirm"
                kind: "destructive"
                text: root.model.removeTitle
                DialogButtonBox.buttonRole: DialogButtonBox.DestructiveRole // qmllint disable type
                onClicked: {
                    root.model.confirmRemove()
                    removeDialog.close()
                }
            }
        }
    }

}
