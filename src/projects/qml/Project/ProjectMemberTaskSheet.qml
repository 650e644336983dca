pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects
import Tovrin.Recorder

// Writing a task for one member: first the owner is picked, then the task is typed or
// dictated and saved. Everything comes from the owner and every action goes back to it; the
// sheet changes neither the chosen member nor its own presentation.
Rectangle {
    id: root
    // Members as {id, name, email}.
    property var members: []
    // The chosen member ({id, name, email}), or null for the picker.
    property var selectedMember: null
    property string taskText
    property bool isRecording: false
    property real elapsed: 0
    property bool isBusy: false
    property string message
    signal selectMember(var member)
    signal backToMembers()
    signal micToggle()
    signal cancel()
    signal save()

    color: TovrinColor.background
    implicitWidth: 460
    implicitHeight: column.implicitHeight + 44

    function memberTitle(member) { return member.email !== "" ? member.email : member.name }

    component SheetHeader: RowLayout {
        id: header
        property string title
        property bool showsBack: false
        spacing: 10
        AbstractButton {
            objectName: "headerBack"
            visible: header.showsBack
            implicitWidth: 38
            implicitHeight: 38
            Accessible.role: Accessible.Button
            Accessible.name: "Back"
            Accessible.onPressAction: root.backToMembers()
            background: Rectangle {
                radius: 19
                color: TovrinColor.cardRaised
                border.width: 0.85
                border.color: TovrinColor.taskCardBorder
            }
            contentItem: Item {
                TovrinIcon { anchors.centerIn: parent; name: "chevron.left"; width: 17; height: 17; color: TovrinColor.text }
            }
            onClicked: root.backToMembers()
        }
        Text {
            objectName: "headerTitle"
            Layout.fillWidth: true
            text: header.title
            textFormat: Text.PlainText
            font: TovrinFont.font(20, Font.DemiBold)
            color: TovrinColor.text
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 15
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Button {
            objectName: "headerCancel"
            text: "Cancel"
            enabled: !root.isBusy
            font: TovrinFont.font(14, Font.Medium)
            palette.buttonText: TovrinColor.secondaryText
            palette.button: TovrinColor.softChip
            onClicked: root.cancel()
        }
    }

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: root.width - 44
        spacing: 16

        // The picker.
        ColumnLayout {
            visible: root.selectedMember === null
            Layout.fillWidth: true
            spacing: 16
            SheetHeader { objectName: "pickerHeader"; Layout.fillWidth: true; title: "Task owner" }
            Rectangle {
                objectName: "noTaskMembers"
                visible: root.members.length === 0
                Layout.fillWidth: true
                implicitHeight: emptyText.implicitHeight + 30
                radius: 18
                color: TovrinColor.cardRaised
                border.width: 0.85
                border.color: TovrinColor.memberTaskCardBorder
                Text {
                    id: emptyText
                    anchors.centerIn: parent
                    text: "No project members found."
                    textFormat: Text.PlainText
                    font: MacType.body
                    color: TovrinColor.secondaryText
                }
            }
            Column {
                visible: memberRows.count > 0
                spacing: 16
                Layout.fillWidth: true
                Repeater {
                    id: memberRows
                    model: root.members
                    delegate: AbstractButton {
                        id: memberRow
                        required property var modelData
                        objectName: "taskMemberRow"
                        width: parent.width
                        implicitHeight: 42 + 28
                        Accessible.role: Accessible.Button
                        Accessible.name: root.memberTitle(modelData)
                        Accessible.onPressAction: root.selectMember(modelData)
                        onClicked: root.selectMember(modelData)
                        background: Rectangle {
                            radius: 18
                            color: TovrinColor.cardRaised
                            border.width: 0.85
                            border.color: TovrinColor.memberTaskCardBorder
                        }
                        contentItem: RowLayout {
                            spacing: 13
                            anchors.margins: 14
                            Rectangle {
                                Layout.leftMargin: 14
                                implicitWidth: 42
                                implicitHeight: 42
                                radius: 21
                                color: TovrinColor.memberInitialFill
                                Text {
                                    objectName: "memberInitial"
                                    anchors.centerIn: parent
                                    text: ProjectTaskTexts.memberInitial(memberRow.modelData.email, memberRow.modelData.name)
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(15, Font.DemiBold)
                                    color: TovrinColor.text
                                }
                            }
                            ColumnLayout {
                                spacing: 4
                                Layout.fillWidth: true
                                Text {
                                    objectName: "memberTitle"
                                    Layout.fillWidth: true
                                    text: root.memberTitle(memberRow.modelData)
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(16, Font.DemiBold)
                                    color: TovrinColor.text
                                    elide: Text.ElideRight
                                }
                                Text {
                                    objectName: "memberName"
                                    Layout.fillWidth: true
                                    text: memberRow.modelData.name
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(13.5)
                                    color: TovrinColor.secondaryText
                                    elide: Text.ElideRight
                                }
                            }
                            TovrinIcon {
                                Layout.rightMargin: 14
                                name: "chevron.right"
                                width: 15
                                height: 15
                                color: TovrinColor.secondaryText
                            }
                        }
                    }
                }
            }
        }

        // The composer.
        ColumnLayout {
            visible: root.selectedMember !== null
            Layout.fillWidth: true
            spacing: 16
            SheetHeader {
                objectName: "composerHeader"
                Layout.fillWidth: true
                title: root.selectedMember ? "Task for " + root.memberTitle(root.selectedMember) : ""
                showsBack: true
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: Math.max(142, editor.implicitHeight + 20)
                radius: 18
                color: TovrinColor.cardRaised
                border.width: 0.85
                border.color: TovrinColor.taskCardBorder
                TextArea {
                    id: editor
                    objectName: "taskEditor"
                    anchors.fill: parent
                    anchors.margins: 10
                    text: taskGuard.fitted(root.taskText)
                    onTextChanged: if (taskGuard.isEdit(text, root.taskText)) root.taskText = text
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font: TovrinFont.font(15.5)
                    color: TovrinColor.text
                    background: null
                    Accessible.name: "Task"
                    TextLengthGuard { id: taskGuard; target: editor; limit: textLimit }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                AbstractButton {
                    id: micButton
                    objectName: "taskMic"
                    enabled: !root.isBusy || root.isRecording
                    opacity: enabled ? 1 : 0.55
                    implicitHeight: 46
                    implicitWidth: micRow.implicitWidth + 36
                    Accessible.role: Accessible.Button
                    Accessible.name: root.isRecording ? "Stop" : "Mic"
                    Accessible.onPressAction: root.micToggle()
                    onClicked: root.micToggle()
                    background: Rectangle {
                        radius: 23
                        color: root.isRecording ? TovrinColor.paleLime : TovrinColor.cardRaised
                        border.width: 0.85
                        border.color: TovrinColor.taskCardBorder
                    }
                    contentItem: Item { // qmllint disable
                        Row {
                            id: micRow
                            anchors.centerIn: parent
                            spacing: 8
                            TovrinIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: root.isRecording ? "stop.fill" : "mic.fill"
                                width: 15
                                height: 15
                                color: TovrinColor.text
                            }
                            Text {
                                objectName: "taskMicText"
                                text: root.isRecording ? RecordingFormat.formattedTime(root.elapsed) : "Mic"
                                textFormat: Text.PlainText
                                font: TovrinFont.font(14.5, Font.DemiBold)
                                color: TovrinColor.text
                            }
                        }
                    }
                }
                AbstractButton {
                    objectName: "taskSave"
                    Layout.fillWidth: true
                    enabled: !root.isBusy && root.taskText.trim() !== ""
                    opacity: enabled ? 1 : 0.55
                    implicitHeight: 46
                    text: root.isBusy ? "Saving..." : "Save"
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: root.save()
                    background: Rectangle {
                        radius: 23
                        color: TovrinColor.paleLime
                        border.width: 0.85
                        border.color: TovrinColor.limeButtonEdge
                    }
                    contentItem: Text {
                        text: parent.text // qmllint disable
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font: TovrinFont.font(15, Font.DemiBold)
                        color: TovrinColor.text
                    }
                }
            }
        }

        Text {
            objectName: "taskMessage"
            visible: root.message !== ""
            Layout.fillWidth: true
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.2
            font: TovrinFont.font(13.5)
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
