pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// The page of one class: the lecture count, the access note, the status line, the message
// banner, the card of a saved lecture still to be linked, then the chosen lecture with its
// study tabs (or the exam sheet). Every rule is in the model; the sheets and the removal
// confirmation are presented over the window.
ColumnLayout {
    id: root
    required property ClassSeriesWorkspaceModel model
    // The members content of the class (the host builds it: it belongs to the project screen).
    property Component membersContent: null
    // The chosen lecture's transcript (the host builds it: it belongs to the sessions area);
    // without it the page shows the lecture's plain transcript text.
    property Component transcriptContent: null
    property bool reduceMotion: false

    spacing: 18
    Accessible.role: Accessible.Pane
    Accessible.name: "Class page"

    // Header: the lecture count.
    RowLayout {
        objectName: "classLectureCount"
        visible: root.model.hasClass && !root.model.focus.showingExams
        spacing: 6
        TovrinIcon {
            Layout.preferredWidth: 15
            Layout.preferredHeight: 15
            name: "book.closed"
            color: TovrinColor.text
        }
        Text {
            text: root.model.lectureCountText
            textFormat: Text.PlainText
            font: TovrinFont.font(15)
            color: TovrinColor.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Text {
        objectName: "classAccessNote"
        visible: root.model.accessNote !== ""
        text: root.model.accessNote
        textFormat: Text.PlainText
        font: TovrinFont.font(12)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // Status line while a read or change runs.
    RowLayout {
        objectName: "classStatusLine"
        visible: root.model.statusKind !== ClassSeriesWorkspaceModel.NotWorking
        spacing: 8
        TovrinSpinner {
            visible: root.model.statusKind === ClassSeriesWorkspaceModel.Spinner
            running: visible
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        }
        TovrinIcon {
            visible: root.model.statusKind === ClassSeriesWorkspaceModel.Refreshing
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            name: "arrow.triangle.2.circlepath"
            color: TovrinColor.secondaryText
        }
        Text {
            text: root.model.statusText
            textFormat: Text.PlainText
            font: TovrinFont.font(root.model.statusKind === ClassSeriesWorkspaceModel.Spinner ? 13 : 12)
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The message banner with its refresh button.
    RowLayout {
        objectName: "classBanner"
        visible: root.model.bannerText !== ""
        Layout.fillWidth: true
        spacing: 12
        Text {
            objectName: "classBannerText"
            Layout.fillWidth: true
            text: root.model.bannerText
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(15)
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MacButtonStyle {
            objectName: "refreshClassButton"
            kind: "secondary"
            text: "Refresh class"
            enabled: !root.model.activity.busy
            onClicked: root.model.refresh()
        }
    }

    // A saved lecture whose class link is not confirmed yet.
    Rectangle {
        objectName: "pendingLectureCard"
        visible: root.model.capture.hasPending
        Layout.fillWidth: true
        implicitHeight: pendingColumn.implicitHeight + 32
        radius: 18
        color: TovrinColor.cardRaised
        border.color: TovrinColor.border
        ColumnLayout {
            id: pendingColumn
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8
            Text {
                Layout.fillWidth: true
                text: root.model.capture.pendingText
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: TovrinFont.font(15)
                color: TovrinColor.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MacButtonStyle {
                objectName: "retryPendingButton"
                text: "Retry adding saved lecture"
                enabled: !root.model.activity.busy
                onClicked: root.model.retryPending()
            }
        }
    }

    // The exam sheet across the class.
    ClassExamHintsPage {
        objectName: "classExamSheet"
        visible: root.model.mainArea === ClassSeriesWorkspaceModel.Exams
        Layout.fillWidth: true
        model: root.model
    }

    // No lectures (and nothing running).
    ColumnLayout {
        objectName: "classNoLectures"
        visible: root.model.mainArea === ClassSeriesWorkspaceModel.NoLectures
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 40
        spacing: 10
        TovrinIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 34
            Layout.preferredHeight: 34
            name: "books.vertical"
            color: TovrinColor.secondaryText
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "No lectures yet"
            textFormat: Text.PlainText
            font: TovrinFont.font(17, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The study area: the tab bar and the chosen lecture.
    ColumnLayout {
        objectName: "classStudyArea"
        visible: root.model.mainArea === ClassSeriesWorkspaceModel.Study
        Layout.fillWidth: true
        spacing: 14

        // The tabs wrap onto a second line in a narrow page rather than running past its edge.
        Flow {
            objectName: "classTabs"
            Layout.fillWidth: true
            spacing: 4
            Repeater {
                model: root.model.tabTitles
                delegate: Rectangle {
                    id: tabButton
                    required property string modelData
                    required property int index
                    readonly property bool current: root.model.focus.tabIndex === index
                    objectName: "classTab-" + modelData
                    width: tabText.implicitWidth + 28
                    height: 36
                    radius: 18
                    color: current ? TovrinColor.cardRaised : "transparent"
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData
                    Accessible.selected: current
                    Accessible.onPressAction: root.model.focus.tabIndex = index
                    Text {
                        id: tabText
                        anchors.centerIn: parent
                        text: tabButton.modelData
                        textFormat: Text.PlainText
                        font: TovrinFont.font(15, tabButton.current ? Font.DemiBold : Font.Normal)
                        color: tabButton.current ? TovrinColor.text : TovrinColor.secondaryText
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.model.focus.tabIndex = tabButton.index
                    }
                }
            }
        }

        // The lecture pane.
        ColumnLayout {
            objectName: "classLecturePane"
            visible: root.model.hasLecture
            Layout.fillWidth: true
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 5
                    Text {
                        objectName: "classLectureTitle"
                        Layout.fillWidth: true
                        text: root.model.lectureTitle
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: TovrinFont.font(22, Font.DemiBold)
                        color: TovrinColor.text
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        text: root.model.lectureTime
                        textFormat: Text.PlainText
                        font: TovrinFont.font(12)
                        color: TovrinColor.secondaryText
                    }
                }
                AbstractButton {
                    id: removeButton
                    objectName: "removeLectureButton"
                    visible: root.model.canRemoveSelected
                    enabled: !root.model.activity.busy
                    opacity: enabled ? 1 : 0.45
                    Layout.preferredWidth: 44
                    Layout.preferredHeight: 44
                    Layout.alignment: Qt.AlignTop
                    Accessible.role: Accessible.Button
                    Accessible.name: "Remove lecture from class"
                    ToolTip.visible: hovered
                    ToolTip.text: "Remove lecture from class"
                    contentItem: Item {
                        Rectangle {
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            radius: 10
                            color: "transparent"
                            border.width: 1.5
                            border.color: TovrinColor.text
                            TovrinIcon {
                                anchors.centerIn: parent
                                width: 10
                                height: 10
                                name: "minus"
                                color: TovrinColor.text
                            }
                        }
                    }
                    background: Rectangle {
                        radius: 22
                        color: removeButton.hovered ? TovrinColor.softChip : "transparent"
                    }
                    onClicked: root.model.askRemoveSelected()
                }
            }

            RowLayout {
                MacButtonStyle {
                    objectName: "originalSessionButton"
                    kind: "secondary"
                    text: "Original session"
                    onClicked: root.model.openOriginalSession()
                }
                Item { Layout.fillWidth: true }
            }

            Switch {
                id: allActionsSwitch
                objectName: "allActionsSwitch"
                visible: root.model.focus.tab === "Actions"
                text: "Actions across all lectures"
                font: TovrinFont.font(15)
                checked: root.model.allActions
                onToggled: root.model.allActions = checked
                // The palette's track and words: the style's own stay light-page grey in dark.
                indicator: TovrinSwitchTrack {
                    x: allActionsSwitch.leftPadding
                    y: allActionsSwitch.topPadding + (allActionsSwitch.availableHeight - height) / 2
                    on: allActionsSwitch.checked
                    enabledLook: allActionsSwitch.enabled
                }
                contentItem: Text {
                    leftPadding: allActionsSwitch.indicator.width + allActionsSwitch.spacing
                    text: allActionsSwitch.text
                    textFormat: Text.PlainText
                    font: allActionsSwitch.font
                    color: TovrinColor.text
                    verticalAlignment: Text.AlignVCenter
                }
                FocusRing { target: allActionsSwitch; radius: 8 }
            }

            // The transcript of the chosen lecture.
            Loader {
                objectName: "classTranscriptSlot"
                active: root.transcriptContent !== null && root.model.focus.tab === "Transcript"
                visible: active
                Layout.fillWidth: true
                Layout.preferredHeight: (item as Item)?.implicitHeight ?? 0
                sourceComponent: root.transcriptContent
            }
            ClassLectureTranscript {
                objectName: "classTranscript"
                visible: root.transcriptContent === null && root.model.focus.tab === "Transcript"
                Layout.fillWidth: true
                transcript: visible ? root.model.lectureTranscript : ""
                sourceQuery: root.model.sourceQuery
            }

            // Every lecture's actions.
            ClassAllActionsList {
                objectName: "classAllActions"
                visible: root.model.focus.tab === "Actions" && root.model.allActions
                Layout.fillWidth: true
                model: root.model
            }

            // The row to the exam sheet, on the exam-hints tab of a class with hints.
            AbstractButton {
                objectName: "examSheetLink"
                visible: root.model.focus.tab === "Exam hints" && root.model.examHintTotal > 0
                Layout.fillWidth: true
                implicitHeight: 44
                Accessible.role: Accessible.Button
                Accessible.name: root.model.examLinkLabel
                onClicked: root.model.focus.showingExams = true
                background: Rectangle { radius: 14; color: TovrinColor.card }
                contentItem: RowLayout {
                    spacing: 10
                    TovrinIcon {
                        Layout.leftMargin: 14
                        Layout.preferredWidth: 15
                        Layout.preferredHeight: 15
                        name: "list.clipboard"
                        color: TovrinColor.text
                    }
                    Text {
                        text: "Exam sheet"
                        textFormat: Text.PlainText
                        font: TovrinFont.font(15, Font.Medium)
                        color: TovrinColor.text
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        text: root.model.examHintTotal
                        font: TovrinFont.font(15)
                        color: TovrinColor.secondaryText
                    }
                    TovrinIcon {
                        Layout.rightMargin: 14
                        Layout.preferredWidth: 10
                        Layout.preferredHeight: 10
                        name: "chevron.right"
                        color: TovrinColor.secondaryText
                    }
                }
            }

            LectureStudyView {
                objectName: "classStudyView"
                visible: root.model.focus.tab !== "Transcript" && !(root.model.focus.tab === "Actions" && root.model.allActions)
                Layout.fillWidth: true
                // The study view pads its own content; its cards line up with the page's.
                Layout.leftMargin: -24
                Layout.rightMargin: -24
                Layout.topMargin: -24
                Layout.preferredHeight: contentHeight
                interactive: false
                model: root.model.study
                reduceMotion: root.reduceMotion
            }
        }
    }

    // Extra height stays below the page.
    Item { Layout.fillHeight: true }

    // The sheets and the confirmation.
    ClassLectureLibrarySheet {
        model: root.model
    }
    ClassMembersSheet {
        model: root.model
        membersContent: root.membersContent
    }
    ClassRemoveLectureDialog {
        model: root.model
    }
}
