pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// One week of the Overview tab: a header that folds it open and shut, then, while open, the
// status line (unread meetings with Retry, or "Updating…") and the sections "Progress",
// "What changed" and "What’s next". Rows with quotes open their evidence. All texts come made
// from the view model (`week`); the view keeps no state of its own.
ColumnLayout {
    id: root
    // The week's values (ProjectWeeklyWorkspaceViewModel builds them).
    required property var week
    property bool retrying: false
    property color faint: TovrinColor.tertiaryText
    readonly property bool isOpen: root.week.isOpen
    readonly property bool multiMeeting: root.week.multiMeeting

    signal toggled(bool open)
    signal showAllRequested()
    // section: "progress", "changes" or "next"; index: the row's position in it.
    signal evidenceRequested(string section, int index)
    signal retryRequested()

    spacing: 0

    // ---- Header ----
    RowLayout {
        spacing: 10
        Layout.fillWidth: true
        Item {
            id: headerButton
            objectName: "weekHeader"
            implicitWidth: headerRow.implicitWidth
            implicitHeight: headerRow.implicitHeight + 12
            Layout.fillWidth: true
            Accessible.role: Accessible.Button
            Accessible.name: root.week.title
            Accessible.description: root.isOpen ? "Collapses this week" : "Expands this week"
            Accessible.onPressAction: root.toggled(!root.isOpen)
            RowLayout {
                id: headerRow
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                TovrinIcon {
                    name: "chevron.right"
                    color: root.faint
                    rotation: root.isOpen ? 90 : 0
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 10
                    Layout.alignment: Qt.AlignVCenter
                    Behavior on rotation { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                }
                Text {
                    objectName: "weekTitle"
                    text: root.week.title
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13.5, Font.DemiBold)
                    color: TovrinColor.text
                }
                Text {
                    objectName: "weekMeta"
                    text: root.week.meta
                    textFormat: Text.PlainText
                    font: TovrinFont.font(12)
                    color: root.faint
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.toggled(!root.isOpen)
            }
        }
    }

    // ---- Open content ----
    ColumnLayout {
        objectName: "weekBody"
        visible: root.isOpen
        spacing: 16
        Layout.fillWidth: true
        Layout.topMargin: 6
        Layout.bottomMargin: 4
        Layout.leftMargin: 20

        // Unread meetings, with their retry.
        Rectangle {
            objectName: "weekFailedBanner"
            visible: root.week.banner !== ""
            radius: 10
            color: TovrinColor.warmFill
            implicitHeight: bannerRow.implicitHeight + 16
            Layout.fillWidth: true
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 6
                Text {
                    text: root.week.banner
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font: TovrinFont.font(12)
                    color: TovrinColor.warmText
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MacButtonStyle {
                    objectName: "weekRetryButton"
                    kind: "secondary"
                    text: root.retrying ? "Retrying…" : "Retry"
                    enabled: !root.retrying
                    font: TovrinFont.font(12.5, Font.DemiBold)
                    onClicked: root.retryRequested()
                }
            }
        }
        Text {
            objectName: "weekUpdating"
            visible: root.week.updating
            text: "Updating…"
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // Progress
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            WeeklySectionTitle { title: "Progress"; count: root.week.progressCount; faint: root.faint }
            Text {
                visible: root.week.progress.length === 0
                text: root.week.progressEmpty
                font: TovrinFont.font(13.5)
                color: root.faint
                Layout.topMargin: 2
            }
            Column {
                spacing: 0
                Layout.fillWidth: true
                Repeater {
                    model: root.week.progress
                    delegate: WeeklyEvidenceRow {
                        id: progressRow
                        required property var modelData
                        required property int index
                        objectName: "progressRow"
                        width: parent.width
                        source: progressRow.modelData.source
                        hasRefs: progressRow.modelData.hasRefs
                        faint: root.faint
                        multiMeeting: root.multiMeeting
                        verticalPadding: 7
                        label: progressRow.modelData.text
                        onActivated: root.evidenceRequested("progress", progressRow.index)
                        Text {
                            objectName: "progressText"
                            text: progressRow.modelData.tag === "" ? progressRow.modelData.text
                                  : "<b><font color=\"" + root.tone(progressRow.modelData.tagMember) + "\">"
                                    + progressRow.modelData.tag + "</font></b>&nbsp;&nbsp;"
                                    + root.escaped(progressRow.modelData.text)
                            textFormat: progressRow.modelData.tag === "" ? Text.PlainText : Text.StyledText
                            wrapMode: Text.Wrap
                            font: TovrinFont.font(13.5)
                            color: progressRow.modelData.muted ? TovrinColor.secondaryText : TovrinColor.text
                            Layout.fillWidth: true
                        }
                    }
                }
            }
            MacButtonStyle {
                objectName: "weekShowAll"
                visible: root.week.showAllCount > 0
                kind: "secondary"
                compact: true
                text: "Show all " + root.week.showAllCount
                Layout.topMargin: 6
                onClicked: root.showAllRequested()
            }
        }

        // What changed
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            WeeklySectionTitle { title: "What changed"; count: root.week.changes.length; faint: root.faint }
            Text {
                visible: root.week.changes.length === 0
                text: "No confirmed changes to project direction this week."
                font: TovrinFont.font(13.5)
                color: root.faint
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.topMargin: 2
            }
            Column {
                spacing: 10
                Layout.fillWidth: true
                Layout.topMargin: 4
                Repeater {
                    model: root.week.changes
                    delegate: Item {
                        id: changeRow
                        required property var modelData
                        required property int index
                        objectName: "changeRow"
                        implicitHeight: changeColumn.implicitHeight + 8
                        width: parent.width
                        Accessible.role: Accessible.Button
                        Accessible.name: "Before " + changeRow.modelData.before + ", after " + changeRow.modelData.after
                        Accessible.description: "Shows the quote from the meeting"
                        Accessible.onPressAction: root.evidenceRequested("changes", changeRow.index)
                        Rectangle {
                            width: 1.5
                            height: parent.height
                            color: TovrinColor.separator
                        }
                        ColumnLayout {
                            id: changeColumn
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.leftMargin: 12
                            anchors.topMargin: 4
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
                                WeeklyEvidenceColumn {
                                    source: changeRow.modelData.source
                                    faint: root.faint
                                    multiMeeting: root.multiMeeting
                                }
                            }
                            WeeklyLabelledLine { label: "Before"; value: changeRow.modelData.before; faint: root.faint }
                            WeeklyLabelledLine { label: "After the meeting"; value: changeRow.modelData.after; faint: root.faint }
                            WeeklyLabelledLine {
                                visible: changeRow.modelData.why !== ""
                                label: "Why"
                                value: changeRow.modelData.why
                                faint: root.faint
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.evidenceRequested("changes", changeRow.index)
                        }
                    }
                }
            }
        }

        // What’s next
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            WeeklySectionTitle { title: "What’s next"; count: root.week.next.length; faint: root.faint }
            Text {
                visible: root.week.next.length === 0
                text: "No next steps agreed or outstanding."
                font: TovrinFont.font(13.5)
                color: root.faint
                Layout.topMargin: 2
            }
            Column {
                spacing: 0
                Layout.fillWidth: true
                Repeater {
                    model: root.week.next
                    delegate: WeeklyEvidenceRow {
                        id: nextRow
                        required property var modelData
                        required property int index
                        objectName: "nextRow"
                        width: parent.width
                        source: nextRow.modelData.source
                        hasRefs: nextRow.modelData.hasRefs
                        faint: root.faint
                        multiMeeting: root.multiMeeting
                        verticalPadding: 5
                        label: nextRow.modelData.text
                        detail: nextRow.modelData.detail
                        onActivated: root.evidenceRequested("next", nextRow.index)
                        Rectangle {
                            width: 11
                            height: 11
                            radius: 5.5
                            color: "transparent"
                            border.width: 1.5
                            border.color: TovrinColor.tertiaryText
                            Layout.alignment: Qt.AlignTop
                            Layout.topMargin: 4
                        }
                        Text {
                            objectName: "nextText"
                            text: nextRow.modelData.explore
                                  ? "<b><font color=\"" + root.tone(nextRow.modelData.exploreMember) + "\">Explore&nbsp;&nbsp;</font></b>"
                                    + root.escaped(nextRow.modelData.text)
                                  : nextRow.modelData.text
                            textFormat: nextRow.modelData.explore ? Text.StyledText : Text.PlainText
                            wrapMode: Text.Wrap
                            font: TovrinFont.font(13.5)
                            color: TovrinColor.text
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }

    // A tag's colour in the styled line for the palette member the model names, read with the
    // palette's appearance so that it turns with it.
    function tone(member: int): string {
        return String(TovrinColor.colorOf(member, TovrinColor.dark))
    }

    // Server text inside the tag's styled line is escaped, so it shows as written.
    function escaped(text: string): string {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
