import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Recorder

// One local recording: glyph, title, day and length, where its save stands, and its actions.
RowLayout {
    id: row
    property var appModel
    property var recording
    property var status // the save under way, with a title; undefined when none
    property bool confirmingDelete: false

    readonly property bool hasStatus: status !== undefined && status !== null
    readonly property bool saved: recording && recording.stateId === "saved"
    readonly property string glyph: RecorderViewRules.recordingGlyph(recording ? recording.modeId : "")
    readonly property string statusLine: recording ? RecorderViewRules.recordingStatusLine(recording, hasStatus) : ""
    readonly property string trailing: recording ? RecorderViewRules.trailingControl(recording, hasStatus) : ""

    spacing: 12
    implicitHeight: Math.max(72, main.implicitHeight + 16)
    Accessible.role: Accessible.Grouping

    PressableStyle {
        id: main
        objectName: "mainButton"
        Layout.fillWidth: true
        enabled: row.saved
        opacity: 1
        ToolTip.visible: row.saved && hovered
        ToolTip.text: row.saved ? "Open in Tovrin on the web" : ""
        Accessible.description: row.saved ? "Opens the transcript, insights and notes in Tovrin on the web" : ""
        onClicked: row.appModel.openSession(row.recording)
        contentItem: RowLayout { // qmllint disable deferred-property-id
            spacing: 12
            Rectangle {
                width: 42
                height: 42
                radius: 21
                color: row.glyph === "graduationcap"
                    ? TovrinColor.localRowLectureFill
                    : TovrinColor.softChip
                Accessible.ignored: true
                TovrinIcon {
                    id: icon
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: row.glyph
                    visible: available
                    color: row.glyph === "graduationcap" ? TovrinColor.limeDark
                        : TovrinColor.localRowGlyph
                }
                Text {
                    anchors.centerIn: parent
                    visible: !icon.available
                    text: row.glyph === "graduationcap" ? "\u25B2" : "\u223F"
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
                    text: row.recording ? row.recording.displayTitle : ""
                    textFormat: Text.PlainText
                    font: TovrinFont.font(16, Font.DemiBold)
                    color: TovrinColor.text
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "meta"
                    Layout.fillWidth: true
                    text: row.recording ? RecorderViewRules.recordingMetaText(row.recording) : ""
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.secondaryText
                    maximumLineCount: 1
                }
                Text {
                    objectName: "statusLine"
                    Layout.fillWidth: true
                    visible: row.statusLine.length > 0
                    text: row.statusLine
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13)
                    color: TovrinColor.secondaryText
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    PressableStyle {
        objectName: "openButton"
        visible: row.trailing === "open"
        implicitHeight: 32
        leftPadding: 13
        rightPadding: 13
        Accessible.name: "Open in Tovrin on the web"
        onClicked: row.appModel.openSession(row.recording)
        background: Rectangle { radius: height / 2; color: TovrinColor.softChip }
        contentItem: Row {
            spacing: 5
            Text {
                text: "Open"
                textFormat: Text.PlainText
                font: TovrinFont.font(13.2, Font.DemiBold)
                color: TovrinColor.text
            }
            Text {
                text: "\u2197"
                textFormat: Text.PlainText
                font: TovrinFont.font(10, Font.Bold)
                color: TovrinColor.text
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Rectangle {
        objectName: "statusPill"
        visible: row.trailing === "status"
        implicitWidth: pill.implicitWidth + 16
        implicitHeight: pill.implicitHeight + 8
        radius: height / 2
        color: TovrinColor.paleYellow
        Text {
            id: pill
            anchors.centerIn: parent
            text: row.hasStatus && row.status.title !== undefined ? row.status.title : ""
            textFormat: Text.PlainText
            font: TovrinFont.font(11.5, Font.DemiBold)
            color: TovrinColor.text
            maximumLineCount: 1
        }
    }

    CapsuleButton {
        objectName: "saveButton"
        visible: row.trailing === "save" || row.trailing === "saveAgain"
        isPrimary: true
        title: row.trailing === "saveAgain" ? "Save again" : "Save"
        onClicked: row.appModel.saveNow(row.recording.id)
    }

    PressableStyle {
        id: menuButton
        objectName: "menuButton"
        implicitWidth: 28
        implicitHeight: 44
        Accessible.name: "Session actions"
        onClicked: row.openMenu()
        contentItem: Text {
            text: "\u2026"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font: TovrinFont.font(16, Font.DemiBold)
            color: TovrinColor.secondaryText
        }
    }

    // The menu and the delete confirmation are made the first time they are opened, from files
    // of their own: a list of rows does not load their types, or make them, with itself.
    property var menu: null
    function openMenu() {
        if (!row.menu)
            row.menu = Qt.createComponent("MacLocalRecordingMenu.qml").createObject(menuButton, { row: row })
        row.menu.popup()
    }
    property var confirmDialog: null
    onConfirmingDeleteChanged: {
        if (row.confirmingDelete && !row.confirmDialog)
            row.confirmDialog = Qt.createComponent("MacLocalRecordingDeleteDialog.qml").createObject(row, { row: row })
    }
}
