import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrin.Chat
import Tovrin.Design
import Tovrin.Navigation
import Tovrin.Projects

// The tabs' views are components that reach the screen and its model by id.
// qmllint disable unqualified


// The screen of one project: the header (back, the tabs, the member button, options), the title
// row and the chosen tab's content, and beside it, always, the project Ask chat in the panel.
// Around it the information and members sheets, the delete confirmation and the "Project"
// alert. Every rule lives in the model; this view only lays it out.
Item {
    id: root
    required property ProjectDetailViewModel model
    property Navigator navigator: null
    property int pageKey: -1
    // The window title the navigation stack reads.
    readonly property string title: root.model.shownTitle

    Accessible.role: Accessible.Pane
    Accessible.name: "Project: " + root.model.shownTitle

    function close() {
        if (root.navigator)
            root.navigator.dismiss(root.pageKey)
    }
    // Each showing (opened, or uncovered when a meeting pushed over it goes) marks the visit and
    // refreshes the project; its refresh ends when the screen is covered or goes.
    PageLifecycle.onShown: root.model.appeared()
    PageLifecycle.onDisappeared: root.model.disappeared()
    Connections {
        target: root.model
        function onDismissRequested() { root.close() }
    }

    TovrinPageBackground { anchors.fill: parent }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            objectName: "projectContentColumn"
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The header.
            Rectangle {
                color: TovrinColor.background
                Layout.fillWidth: true
                implicitHeight: 44
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 0
                    AbstractButton {
                        objectName: "projectBack"
                        implicitWidth: 30
                        implicitHeight: 30
                        hoverEnabled: true
                        Accessible.role: Accessible.Button
                        Accessible.name: "Back to projects"
                        Accessible.onPressAction: root.model.back()
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Back"
                        background: null
                        contentItem: Item {
                            TovrinIcon {
                                anchors.centerIn: parent
                                name: "chevron.left"
                                width: 14
                                height: 14
                                color: TovrinColor.text
                            }
                        }
                        onClicked: root.model.back()
                    }
                    ProjectDetailTabs {
                        id: projectTabs
                        objectName: "projectTabs"
                        Layout.leftMargin: 4
                        Layout.fillHeight: true
                        // All the room the buttons beside it leave, up to its own width: the row
                        // narrows the tabs first (they scroll across), never the buttons.
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        Layout.maximumWidth: implicitWidth
                        titles: root.model.tabTitles
                        selectedTab: root.model.selectedTab
                        onTabChosen: function (tab) { root.model.selectedTab = tab }
                    }
                    // Every tab by a menu, while the bar is too narrow to show them all.
                    MoreTabsButton {
                        visible: projectTabs.contentWidth > projectTabs.width + 0.5
                        titles: root.model.tabTitles
                        selectedIndex: root.model.selectedTab
                        onChosen: function (index) {
                            root.model.selectedTab = index
                            projectTabs.centre(index, false)
                        }
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                    ProjectHeaderMembersButton {
                        count: root.model.memberCount
                        firstInitials: root.model.firstMemberInitials
                        canInvite: root.model.canInvite
                        onClicked: root.model.showProjectMembers = true
                    }
                    Item {
                        implicitWidth: 30
                        implicitHeight: 30
                        Layout.leftMargin: 4
                        TovrinIcon {
                            anchors.centerIn: parent
                            name: "ellipsis"
                            width: 16
                            height: 16
                            color: TovrinColor.text
                        }
                        MacMenuTrigger {
                            objectName: "projectOptions"
                            anchors.fill: parent
                            label: "Project options"
                            // Built at every opening, so the entries follow the rights of that moment.
                            items: function () { return root.wrapActions(root.model.optionsItems()) }
                        }
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 0.5
                color: TovrinColor.separator
                opacity: 0.6
            }

            // The content of the chosen tab.
            Item {
                id: contentArea
                objectName: "projectContentArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                // The discussion fills the area by itself, with no title row.
                Loader {
                    objectName: "projectDiscussion"
                    anchors.fill: parent
                    active: root.model.selectedTab === ProjectDetailTab.Discussion
                    visible: active
                    sourceComponent: ProjectDiscussionView {
                        id: discussionView
                        thread: root.model.discussion(discussionView)
                    }
                }

                Flickable {
                    id: scroller
                    objectName: "projectScroll"
                    anchors.fill: parent
                    visible: root.model.selectedTab !== ProjectDetailTab.Discussion
                    contentWidth: width
                    contentHeight: scrollColumn.implicitHeight + 18 + 24
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }

                    ColumnLayout {
                        id: scrollColumn
                        x: 20
                        y: 18
                        width: scroller.width - 40
                        spacing: 20

                        // The title row.
                        RowLayout {
                            objectName: "projectTitleRow"
                            Layout.fillWidth: true
                            spacing: 10
                            Rectangle {
                                implicitWidth: 28
                                implicitHeight: 28
                                radius: 8
                                color: TovrinColor.softChip
                                TovrinIcon {
                                    anchors.centerIn: parent
                                    name: root.model.shownIcon
                                    width: 14
                                    height: 14
                                    color: TovrinColor.text
                                }
                            }
                            Text {
                                objectName: "projectTitle"
                                Layout.fillWidth: true
                                text: root.model.shownTitle
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: MacType.pageTitle
                                color: TovrinColor.text
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                        }

                        // The Overview: the weekly workspace, with the compact "Add meeting"
                        // button over it.
                        Loader {
                            objectName: "projectOverviewSlot"
                            active: root.model.selectedTab === ProjectDetailTab.Brain
                            visible: active
                            Layout.fillWidth: true
                            Layout.preferredHeight: (item as Item)?.implicitHeight ?? 0
                            sourceComponent: ProjectWeeklyWorkspace {
                                id: weeklyView
                                model: root.model.weeklyWorkspace(weeklyView) // qmllint disable unqualified
                                headerAccessory: Component {
                                    ProjectFilesContent {
                                        id: addMeetingButton
                                        model: root.model.files(ProjectFilesContentModel.Meetings, addMeetingButton) // qmllint disable unqualified
                                        showsAddButton: true
                                        showsList: false
                                        compactButton: true
                                        onOpenMeeting: (sessionId, title) => root.model.openSession(sessionId, title)
                                    }
                                }
                                onOpenMeeting: (sessionId, seconds) => root.model.openMeetingById(sessionId, seconds)
                            }
                        }
                        // The contributions tab; its Reply and Edit open the ask sheets below.
                        Loader {
                            id: contributions
                            objectName: "projectContributionSlot"
                            active: root.model.selectedTab === ProjectDetailTab.Tasks
                            visible: active
                            Layout.fillWidth: true
                            Layout.preferredHeight: (item as Item)?.implicitHeight ?? 0
                            sourceComponent: NativeProjectContributionView {
                                id: contributionsTab
                                model: root.model.contributions(contributionsTab) // qmllint disable unqualified
                                onReplyRequested: askId => askSheets.open("reply", askId)
                                onEditRequested: askId => askSheets.open("edit", askId)
                            }
                        }
                        // The Sessions and Files lists of the project's timeline: each tab its
                        // own instance, so a switch starts its sheets, status line and loading over.
                        Loader {
                            objectName: "projectFilesSlot"
                            readonly property bool showsFiles: root.model.selectedTab === ProjectDetailTab.Files
                            active: root.model.selectedTab === ProjectDetailTab.Meetings || showsFiles
                            visible: active
                            Layout.fillWidth: true
                            Layout.preferredHeight: (item as Item)?.implicitHeight ?? 0
                            sourceComponent: showsFiles ? projectFilesList : projectMeetingsList
                        }
                        Component {
                            id: projectMeetingsList
                            ProjectFilesContent {
                                id: meetingsList
                                model: root.model.files(ProjectFilesContentModel.Meetings, meetingsList) // qmllint disable unqualified
                                showsAddButton: false
                                showsList: true
                                compactButton: false
                                onOpenMeeting: (sessionId, title) => root.model.openSession(sessionId, title)
                            }
                        }
                        Component {
                            id: projectFilesList
                            ProjectFilesContent {
                                id: filesList
                                model: root.model.files(ProjectFilesContentModel.Files, filesList) // qmllint disable unqualified
                                showsAddButton: true
                                showsList: true
                                compactButton: false
                                onOpenMeeting: (sessionId, title) => root.model.openSession(sessionId, title)
                            }
                        }
                    }
                }
            }
            // No Ask bar: the chat panel is always open beside this screen.
        }

        // The chat panel: the project Ask chat.
        TovrinChatPanel {
            id: chatPanel
            panelName: "projectSidePanel"
            availableWidth: root.width
            // Slot: the project Ask chat (ProjectAskView) for root.model.project, in the panel
            // (no back button).
            Loader {
                objectName: "projectAskSlot"
                anchors.fill: parent
                sourceComponent: ProjectAskView {
                    id: askView
                    model: root.model.ask(askView) // qmllint disable unqualified
                }
            }
        }
    }

    // Menu entries call back into the model by their action names.
    function wrapActions(list) {
        return list.map(function (entry) {
            if (entry === null || entry === undefined)
                return null
            const copy = { title: entry.title, systemImage: entry.systemImage }
            if (Array.isArray(entry.children))
                copy.children = root.wrapActions(entry.children)
            else
                copy.action = function () { root.model.runOption(entry.action) }
            return copy
        })
    }

    // The information and members sheets, the delete confirmation and the alert.
    ProjectDetailSheets {
        model: root.model
        host: root
    }
    // The ask sheets the contributions tab opens: a reply, or the edit of one's own ask.
    MacSheetLayer {
        id: askSheets
        host: root
        property string kind: ""
        property string askId: ""
        shown: kind !== ""
        function open(sheetKind, id) {
            askSheets.askId = id
            askSheets.kind = sheetKind
        }
        function finish(notice) {
            askSheets.kind = ""
            const tab = contributions.item as NativeProjectContributionView
            if (notice !== "" && tab)
                tab.replyFinished(notice)
        }
        Loader {
            objectName: "askReplySheet"
            anchors.centerIn: parent
            active: askSheets.kind === "reply"
            sourceComponent: ProjectAskReplySheet {
                width: 520
                height: Math.min(640, root.height - 40) // qmllint disable unqualified
                context: root.model.context // qmllint disable unqualified
                projectId: root.model.projectId // qmllint disable unqualified
                askId: askSheets.askId // qmllint disable unqualified
                onClose: askSheets.finish("") // qmllint disable unqualified
                onDone: notice => askSheets.finish(notice)
            }
        }
        Loader {
            objectName: "askEditSheet"
            anchors.centerIn: parent
            active: askSheets.kind === "edit"
            sourceComponent: ProjectAskEditSheet {
                width: 520
                height: Math.min(640, root.height - 40) // qmllint disable unqualified
                context: root.model.context // qmllint disable unqualified
                projectId: root.model.projectId // qmllint disable unqualified
                askId: askSheets.askId // qmllint disable unqualified
                onClose: askSheets.finish("") // qmllint disable unqualified
                onDone: notice => askSheets.finish(notice)
            }
        }
    }
}
