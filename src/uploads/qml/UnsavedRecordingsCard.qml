pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Recorder
import Tovrin.Uploads

// The in-window recordings kept on this computer, with their upload status: save one, follow
// its upload, or delete it after a confirmation. Takes no space while there is none.
Item {
    id: card
    required property UnsavedRecordingsCardModel model
    property real bottomPadding: 0

    visible: model.shows
    implicitWidth: 420
    implicitHeight: model.shows ? box.implicitHeight + bottomPadding : 0

    CardBackground {
        id: box
        width: parent.width
        implicitHeight: column.implicitHeight + 32
        cornerRadius: 20
        fill: TovrinColor.cardRaised
        border: TovrinColor.border

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 12

            RowLayout {
                spacing: 10
                Layout.fillWidth: true
                Rectangle {
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                    radius: 16
                    color: Qt.alpha(TovrinColor.paleYellow, 0.7)
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 16
                        height: 16
                        name: "waveform.badge.exclamationmark"
                        color: TovrinColor.text
                    }
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        objectName: "unsavedTitle"
                        text: card.model.title
                        textFormat: Text.PlainText
                        font: TovrinFont.font(16, Font.DemiBold)
                        color: TovrinColor.text
                        Layout.fillWidth: true
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        objectName: "unsavedSubtitle"
                        text: card.model.subtitle
                        textFormat: Text.PlainText
                        font: TovrinFont.font(13)
                        color: TovrinColor.secondaryText
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            Column {
                visible: recordingRows.count > 0
                spacing: 12
                Layout.fillWidth: true
                Repeater {
                    id: recordingRows
                    model: card.model.rows
                    delegate: ColumnLayout {
                        id: row
                        required property string fileName
                        required property string line
                        required property string dateText
                        required property string statusKind
                        required property string statusTitle
                        required property string statusSymbol
                        required property bool statusWarns
                        required property string statusSpoken
                        required property bool showsSpinner
                        required property bool showsSave
                        required property bool showsMenu
                        readonly property color statusColor: statusWarns ? TovrinColor.warning : TovrinColor.limeDark

                        spacing: 12
                        width: parent.width
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 1
                            color: Qt.alpha(TovrinColor.separator, 0.55)
                        }
                        RowLayout {
                            spacing: 12
                            Layout.fillWidth: true
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true
                                Text {
                                    objectName: "unsavedLine"
                                    text: row.line
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(15, Font.Medium)
                                    color: TovrinColor.text
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                }
                                Text {
                                    visible: row.statusKind === ""
                                    text: row.dateText
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(13)
                                    color: TovrinColor.secondaryText
                                }
                                Row {
                                    visible: row.statusKind !== ""
                                    spacing: 5
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: row.statusSpoken
                                    TovrinIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: 13
                                        height: 13
                                        name: row.statusSymbol
                                        color: row.statusColor
                                    }
                                    Text {
                                        objectName: "unsavedStatus"
                                        text: row.statusTitle
                                        textFormat: Text.PlainText
                                        font: TovrinFont.font(13, Font.Medium)
                                        color: row.statusColor
                                    }
                                }
                            }
                            Item { Layout.preferredWidth: 8 }
                            TovrinSpinner {
                                visible: row.showsSpinner
                                running: row.showsSpinner
                                Layout.preferredWidth: 32
                                Layout.preferredHeight: 32
                                Accessible.role: Accessible.Indicator
                                Accessible.name: "Saving"
                            }
                            MacButtonStyle {
                                id: saveButton
                                objectName: "unsavedSave"
                                visible: row.showsSave
                                kind: "secondary"
                                text: "Save"
                                Accessible.role: Accessible.Button
                                Accessible.name: text
                                Accessible.onPressAction: saveButton.clicked()
                                onClicked: card.model.save(row.fileName)
                            }
                            Item {
                                visible: row.showsMenu
                                Layout.preferredWidth: 32
                                Layout.preferredHeight: 32
                                TovrinIcon {
                                    anchors.centerIn: parent
                                    width: 16
                                    height: 16
                                    name: "ellipsis"
                                    color: TovrinColor.text
                                }
                                MacMenuTrigger {
                                    objectName: "unsavedMore"
                                    anchors.fill: parent
                                    label: "More options"
                                    items: function () {
                                        return [{ title: "Delete Recording", systemImage: "trash",
                                                  action: function () { card.model.askDelete(row.fileName) } }]
                                    }
                                }
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "unsavedMessage"
                visible: card.model.message !== ""
                text: card.model.message
                textFormat: Text.PlainText
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    RecordingConfirmDialog {
        objectName: "unsavedDeleteDialog"
        visible: card.model.pendingDelete !== ""
        title: "Delete this recording?"
        message: "The audio will be permanently removed from this device."
        choices: [{ id: "delete", title: "Delete Recording", role: "destructive" },
                  { id: "cancel", title: "Cancel", role: "cancel" }]
        onDismissed: card.model.dismissDelete()
        onChosen: choiceId => {
            if (choiceId === "delete")
                card.model.confirmDelete()
        }
    }
}
