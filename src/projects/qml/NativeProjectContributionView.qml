import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// The contributions tab of a project that is not a class: asks waiting for the user, work in
// progress, recently completed work, the weekly history and archived work, with assigning and
// completing work. The host gives the tab's view model, made for the project, and opens the
// ask sheets on `replyRequested` / `editRequested`; it calls `replyFinished(notice)` when the
// reply sheet is done.
Item {
    id: tab
    objectName: "projectContributionsTab"

    // Made by the screen that shows the tab, for its project.
    required property NativeProjectContributionViewModel model

    signal replyRequested(string askId)
    signal editRequested(string askId)

    function replyFinished(notice: string) {
        tab.model.replyFinished(notice)
    }

    implicitWidth: 640
    implicitHeight: column.implicitHeight + 40

    Connections {
        target: tab.model
        function onReplyRequested(askId) { tab.replyRequested(askId) }
        function onEditRequested(askId) { tab.editRequested(askId) }
        // Another project is another tab: its saved copy, a load and the poll start over.
        function onProjectIdChanged() { if (tab.ready) tab.model.appear() }
    }
    // Every property is set once the tab is complete: only then the first load.
    property bool ready: false
    Component.onCompleted: {
        tab.ready = true
        tab.model.appear()
    }

    // One titled section with its count.
    component Section: ColumnLayout {
        id: section
        required property string title
        required property int count
        default property alias content: body.data
        spacing: 10
        Layout.fillWidth: true
        RowLayout {
            spacing: 8
            Text {
                text: section.title
                textFormat: Text.PlainText
                font: MacType.section
                color: TovrinColor.text
                Accessible.role: Accessible.Heading
                Accessible.name: section.title
            }
            Text {
                text: Number(section.count).toLocaleString(Qt.locale(), "f", 0)
                textFormat: Text.PlainText
                font: MacType.body
                color: TovrinColor.secondaryText
            }
        }
        ColumnLayout {
            id: body
            spacing: 0
            Layout.fillWidth: true
        }
    }
    component ProjectEmptyLine: Text {
        textFormat: Text.PlainText
        font: MacType.body
        color: TovrinColor.secondaryText
        topPadding: 6
        bottomPadding: 6
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: TovrinColor.separator
    }
    // A borderless text button of the rows.
    component LinkButton: AbstractButton {
        id: link
        font: TovrinFont.font(12, Font.Medium)
        padding: 0
        topPadding: 2
        Accessible.role: Accessible.Button
        Accessible.name: link.text
        contentItem: Text {
            text: link.text
            textFormat: Text.PlainText
            font: link.font
            color: TovrinColor.text
            opacity: link.down ? 0.6 : 1
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            x: 24
            y: 20
            width: flick.width - 48
            spacing: 22

            // 1. Header: "Assign work" on the right.
            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                MacButtonStyle {
                    id: assignButton
                    objectName: "assignWorkButton"
                    kind: "secondary"
                    text: "Assign work"
                    enabled: tab.model.canAssign
                    Accessible.role: Accessible.Button
                    Accessible.name: "Assign work"
                    onClicked: tab.model.begin("")
                    contentItem: Row {
                        spacing: 6
                        TovrinIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "plus"
                            color: TovrinColor.text
                            width: 12
                            height: 12
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: assignButton.text
                            textFormat: Text.PlainText
                            font: assignButton.font
                            color: TovrinColor.text
                        }
                    }
                }
            }

            // 2. The last failure, with Refresh.
            ColumnLayout {
                objectName: "contributionsMessage"
                visible: tab.model.message !== ""
                spacing: 8
                Layout.fillWidth: true
                Text {
                    objectName: "contributionsMessageText"
                    text: tab.model.message
                    textFormat: Text.PlainText
                    font: MacType.detail
                    color: TovrinColor.secondaryText
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: tab.model.message
                }
                MacButtonStyle {
                    objectName: "contributionsRefresh"
                    kind: "secondary"
                    text: "Refresh"
                    enabled: !tab.model.loading
                    Accessible.role: Accessible.Button
                    Accessible.name: "Refresh"
                    onClicked: tab.model.refresh()
                }
            }

            // 3. The first load.
            TovrinSpinner {
                objectName: "contributionsSpinner"
                visible: !tab.model.loaded && tab.model.loading
                running: visible
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
            }

            // 4. What the reply sheet said.
            Text {
                objectName: "contributionsNotice"
                visible: tab.model.askNotice !== ""
                text: tab.model.askNotice
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: tab.model.askNotice
            }

            // 5. Asks waiting for the user.
            Section {
                objectName: "needsYouSection"
                visible: tab.model.needsYouCount > 0
                title: "Needs you"
                count: tab.model.needsYouCount
                Column {
                    Layout.fillWidth: true
                    // Its rows are all it holds: a layout would leave an empty column unsized.
                    width: parent.width
                    Repeater {
                        model: tab.model.needsYouAsks
                        delegate: ColumnLayout {
                            id: needRow
                            width: parent.width
                            required property string askId
                            required property string title
                            required property string fromName
                            required property string request
                            spacing: 0
                            Layout.fillWidth: true
                            RowLayout {
                                spacing: 10
                                Layout.fillWidth: true
                                Layout.topMargin: 6
                                Layout.bottomMargin: 6
                                ColumnLayout {
                                    spacing: 3
                                    Layout.fillWidth: true
                                    Layout.alignment: Qt.AlignTop
                                    Text {
                                        text: needRow.title
                                        textFormat: Text.PlainText
                                        font: MacType.bodyMedium
                                        color: TovrinColor.text
                                        wrapMode: Text.WordWrap
                                        Layout.fillWidth: true
                                    }
                                    Text {
                                        text: needRow.fromName + " asked"
                                        textFormat: Text.PlainText
                                        font: MacType.detail
                                        color: TovrinColor.secondaryText
                                        Layout.fillWidth: true
                                    }
                                    Text {
                                        text: needRow.request
                                        textFormat: Text.PlainText
                                        font: MacType.detail
                                        color: TovrinColor.secondaryText
                                        wrapMode: Text.WordWrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                        Layout.fillWidth: true
                                    }
                                }
                                MacButtonStyle {
                                    objectName: "needsYouReply_" + needRow.askId
                                    kind: "primary"
                                    text: "Reply"
                                    Accessible.role: Accessible.Button
                                    Accessible.name: "Reply"
                                    Layout.alignment: Qt.AlignTop
                                    onClicked: tab.replyRequested(needRow.askId) // qmllint disable unqualified
                                }
                            }
                            Divider {}
                        }
                    }
                }
            }

            // 6. Everything else waits for a snapshot.
            Section {
                objectName: "workingOnSection"
                visible: tab.model.loaded
                title: "Working on"
                count: tab.model.workingCount
                ProjectEmptyLine {
                    visible: tab.model.workingCount === 0
                    text: "No work assigned"
                }
                Column {
                    Layout.fillWidth: true
                    // Its rows are all it holds: a layout would leave an empty column unsized.
                    width: parent.width
                    Repeater {
                        model: tab.model.openAsks
                        delegate: ColumnLayout {
                            id: askRow
                            width: parent.width
                            required property string askId
                            required property string title
                            required property string fromName
                            required property string toName
                            required property string button
                            spacing: 0
                            Layout.fillWidth: true
                            RowLayout {
                                spacing: 10
                                Layout.fillWidth: true
                                Layout.topMargin: 4
                                Layout.bottomMargin: 4
                                Item {
                                    Layout.preferredWidth: 24
                                    Layout.preferredHeight: 24
                                    Layout.alignment: Qt.AlignTop
                                    TovrinIcon {
                                        anchors.centerIn: parent
                                        name: "arrow.turn.down.right"
                                        color: TovrinColor.secondaryText
                                        width: 13
                                        height: 13
                                    }
                                }
                                ColumnLayout {
                                    spacing: 3
                                    Layout.fillWidth: true
                                    Layout.topMargin: 2
                                    Layout.bottomMargin: 2
                                    Text {
                                        text: askRow.title
                                        textFormat: Text.PlainText
                                        font: MacType.bodyMedium
                                        color: TovrinColor.text
                                        wrapMode: Text.WordWrap
                                        Layout.fillWidth: true
                                    }
                                    Text {
                                        text: askRow.toName
                                        textFormat: Text.PlainText
                                        font: MacType.detail
                                        color: TovrinColor.secondaryText
                                    }
                                    Text {
                                        text: "Asked by " + askRow.fromName
                                        textFormat: Text.PlainText
                                        font: MacType.detail
                                        color: TovrinColor.secondaryText
                                    }
                                    LinkButton {
                                        objectName: "askAction_" + askRow.askId
                                        visible: askRow.button !== ""
                                        text: askRow.button
                                        onClicked: tab.model.askAction(askRow.askId) // qmllint disable unqualified
                                    }
                                }
                            }
                            Divider {}
                        }
                    }
                }
                Column {
                    Layout.fillWidth: true
                    // Its rows are all it holds: a layout would leave an empty column unsized.
                    width: parent.width
                    Repeater {
                        model: tab.model.activeTasks
                        delegate: ContributionTaskRow { width: parent.width; contributions: tab.model } // qmllint disable unqualified
                    }
                }
            }

            Section {
                objectName: "recentSection"
                visible: tab.model.loaded
                title: "Recently completed"
                count: tab.model.recentCount
                ProjectEmptyLine {
                    visible: tab.model.recentCount === 0
                    text: "Nothing finished yet"
                }
                Column {
                    Layout.fillWidth: true
                    // Its rows are all it holds: a layout would leave an empty column unsized.
                    width: parent.width
                    Repeater {
                        model: tab.model.recentTasks
                        delegate: ContributionTaskRow { width: parent.width; contributions: tab.model } // qmllint disable unqualified
                    }
                }
            }

            ContributionWeekHistory {
                visible: tab.model.loaded
                contributions: tab.model
                Layout.fillWidth: true
            }

            // Archived work, collapsed at first.
            ColumnLayout {
                id: archive
                objectName: "archivedGroup"
                property bool expanded: false
                visible: tab.model.loaded && tab.model.archivedCount > 0
                spacing: 6
                Layout.fillWidth: true
                AbstractButton {
                    id: archiveToggle
                    objectName: "archivedToggle"
                    text: "Archived work \u00b7 " + Number(tab.model.archivedCount).toLocaleString(Qt.locale(), "f", 0)
                    Accessible.role: Accessible.Button
                    Accessible.name: archiveToggle.text
                    Accessible.checkable: true
                    Accessible.checked: archive.expanded
                    onClicked: archive.expanded = !archive.expanded
                    contentItem: Row {
                        spacing: 6
                        TovrinIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: archive.expanded ? "chevron.down" : "chevron.right"
                            color: TovrinColor.secondaryText
                            width: 11
                            height: 11
                        }
                        Text {
                            text: archiveToggle.text
                            textFormat: Text.PlainText
                            font: MacType.body
                            color: TovrinColor.text
                        }
                    }
                }
                Column {
                    visible: archive.expanded
                    spacing: 0
                    Layout.fillWidth: true
                    Repeater {
                        model: tab.model.archivedTasks
                        delegate: ContributionTaskRow { contributions: tab.model; width: parent.width } // qmllint disable unqualified
                    }
                }
            }
        }
    }

    // The assign-work sheet over the window while a draft is open.
    Popup {
        id: composerPopup
        parent: Overlay.overlay
        visible: tab.model.composer !== null
        modal: true
        closePolicy: Popup.NoAutoClose
        anchors.centerIn: parent
        width: 480
        height: 540
        padding: 0
        background: MacSheetBackground {}
        Loader {
            anchors.fill: parent
            active: tab.model.composer !== null
            sourceComponent: NativeContributionComposer {
                model: tab.model.composer // qmllint disable unqualified
                onCancel: tab.model.closeComposer() // qmllint disable unqualified
            }
        }
    }
}
