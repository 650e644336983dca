pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// The compact card of the notes tab that names the lecture's materials and opens the side panel
// on them, with the preparation's status line or its last failure below. Showing the bar loads
// the lecture's materials (and, for a manager, prepares them) once per load key.
ColumnLayout {
    id: bar
    objectName: "lectureMaterialsBar"
    // The lecture's one materials model; none: nothing to show but the empty card.
    required property LectureResourcesModel resources
    // The user may add, remove and prepare the lecture's materials.
    required property bool canManage
    // Changes when the lecture's study material does: the bar loads again.
    required property string loadKey
    signal openRequested()

    readonly property int fileCount: resources ? resources.documentCount : 0
    readonly property string subtitle: fileCount < 1 ? "Slides and class notes"
                                                     : fileCount + (fileCount === 1 ? " file" : " files")
    readonly property string buttonTitle: fileCount < 1 && canManage ? "Add slides / PDF" : "View materials"
    readonly property bool showsStatus: resources !== null && (resources.busy || resources.uploadingFiles)
                                        && resources.status.length > 0
    readonly property bool showsFailure: resources !== null && !showsStatus && resources.error.length > 0
                                         && resources.loaded

    spacing: 8

    // The model and key of the last load the bar started: one load per appearance and per key.
    property LectureResourcesModel loadedModel: null
    property string loadedKey: ""

    function load() {
        if (!bar.resources || (bar.loadedModel === bar.resources && bar.loadedKey === bar.loadKey))
            return;
        bar.loadedModel = bar.resources;
        bar.loadedKey = bar.loadKey;
        bar.resources.startLoadIfNeeded(bar.canManage);
    }
    onLoadKeyChanged: load()
    onResourcesChanged: load()
    Component.onCompleted: load()

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: row.implicitHeight + 28
        radius: 12
        color: TovrinColor.card
        border.width: 1
        border.color: TovrinColor.border

        GridLayout {
            id: row
            // Too narrow for the texts and the button side by side (a narrow window's notes
            // column): the button goes under the texts instead of squeezing them to an ellipsis.
            readonly property bool narrow: width < 330
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 14
            anchors.bottomMargin: 14
            columns: narrow ? 2 : 3
            columnSpacing: 14
            rowSpacing: 10

            TovrinIcon {
                Layout.preferredWidth: 15
                Layout.preferredHeight: 15
                name: "doc.text"
                color: TovrinColor.limeDark
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                Layout.minimumWidth: 8
                Text {
                    objectName: "lectureMaterialsTitle"
                    text: "Lecture materials"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(14, Font.DemiBold)
                    color: TovrinColor.text
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    objectName: "lectureMaterialsSubtitle"
                    text: bar.subtitle
                    textFormat: Text.PlainText
                    font: TovrinFont.font(12.5)
                    color: TovrinColor.secondaryText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            Rectangle {
                id: openButton
                objectName: "lecture-materials-open"
                // Narrow, it has the next line to itself, its label in line with the title
                // (the icon's width and the spacing, less the label's own inset).
                Layout.columnSpan: row.narrow ? 2 : 1
                Layout.leftMargin: row.narrow ? 15 : 0
                implicitWidth: openLabel.implicitWidth + 28
                implicitHeight: 34
                radius: 8
                color: openArea.pressed ? TovrinColor.softChip : TovrinColor.card
                Accessible.role: Accessible.Button
                Accessible.name: bar.buttonTitle
                Accessible.onPressAction: bar.openRequested()

                RowLayout {
                    id: openLabel
                    anchors.centerIn: parent
                    spacing: 6
                    Text {
                        text: bar.buttonTitle
                        textFormat: Text.PlainText
                        font: TovrinFont.font(13.5, Font.Medium)
                        color: TovrinColor.text
                    }
                    TovrinIcon {
                        Layout.preferredWidth: 11
                        Layout.preferredHeight: 11
                        name: "arrow.up.right"
                        color: TovrinColor.text
                    }
                }
                MouseArea {
                    id: openArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.openRequested()
                }
            }
        }
    }

    // The preparation's progress, else the last failure with "Retry" for managers.
    RowLayout {
        objectName: "lecture-materials-status"
        visible: bar.showsStatus
        Layout.fillWidth: true
        spacing: 8
        TovrinSpinner {
            running: parent.visible
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
        }
        Text {
            Layout.fillWidth: true
            text: bar.resources ? bar.resources.status : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(12)
            color: TovrinColor.limeDark
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    RowLayout {
        objectName: "lecture-materials-failure"
        visible: bar.showsFailure
        Layout.fillWidth: true
        spacing: 10
        Text {
            Layout.fillWidth: true
            text: bar.resources ? bar.resources.error : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(12)
            color: TovrinColor.systemRed
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MacMaterialButtonStyle {
            objectName: "lecture-materials-retry"
            visible: bar.canManage
            text: "Retry"
            onClicked: if (bar.resources) bar.resources.retryPreparation()
        }
    }
}
