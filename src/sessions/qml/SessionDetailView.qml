import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Navigation
import Tovrin.Chat
import Tovrin.Classes
import Tovrin.Services
import Tovrin.Sessions
import Tovrin.Transcript

// The screen of one session, a meeting or a lecture: the header with its tab bar, the title
// block, the selected tab's content, the chat side panel and the details, invite and delete
// sheets. Every rule lives in the model; this view only lays it out.
Item {
    id: root
    required property SessionDetailViewModel model
    property Navigator navigator: null
    property int pageKey: -1
    // The window title the navigation stack reads.
    readonly property string title: root.model.title

    Accessible.role: Accessible.Pane
    Accessible.name: root.model.kindLabel + ": " + root.model.title

    function close() {
        if (root.navigator)
            root.navigator.dismiss(root.pageKey)
    }

    Component.onCompleted: root.model.appeared()
    Component.onDestruction: root.model.disappeared()
    Connections {
        target: root.model
        function onDismissRequested() { root.close() }
    }
    Shortcut {
        sequence: "F5"
        onActivated: root.model.pullToRefresh()
    }

    TovrinPageBackground { anchors.fill: parent }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The header: back, the kind, the tutor and share buttons, options; then the tabs.
            Rectangle {
                color: TovrinColor.background
                Layout.fillWidth: true
                implicitHeight: headerColumn.implicitHeight + 6
                ColumnLayout {
                    id: headerColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: 6
                    spacing: 6
                    RowLayout {
                        id: headerRow
                        Layout.fillWidth: true
                        Layout.leftMargin: 12
                        Layout.rightMargin: 12
                        spacing: 8
                        // The back button, the kind, the tutor's capsule with its title, the share
                        // button and the options, with the spaces between them: less room, and the
                        // capsule keeps only its cap, so the options never leave the column. The
                        // row asks for no width of its own, so it gets the column's real width
                        // (its buttons would otherwise widen the column under the side panel).
                        Layout.minimumWidth: 0
                        readonly property real roomForFullHeader: 30 + sessionKind.implicitWidth + learnButton.fullWidth
                            + (shareButton.visible ? shareButton.implicitWidth + spacing : 0) + 30 + 5 * spacing
                        AbstractButton {
                            objectName: "sessionBack"
                            implicitWidth: 30
                            implicitHeight: 30
                            hoverEnabled: true
                            Accessible.role: Accessible.Button
                            Accessible.name: "Back to sessions"
                            ToolTip.visible: hovered
                            ToolTip.delay: 600
                            ToolTip.text: "Back"
                            contentItem: Item {
                                TovrinIcon {
                                    anchors.centerIn: parent
                                    name: "chevron.left"
                                    width: 14
                                    height: 14
                                    color: TovrinColor.text
                                }
                            }
                            background: null
                            onClicked: root.close()
                        }
                        Item { Layout.fillWidth: true }
                        Text {
                            id: sessionKind
                            objectName: "sessionKind"
                            text: root.model.kindLabel
                            textFormat: Text.PlainText
                            font: TovrinFont.font(13.5, Font.DemiBold)
                            color: TovrinColor.text
                            Accessible.role: Accessible.StaticText
                            Accessible.name: root.model.kindLabel + ": " + root.model.title
                        }
                        Item { Layout.fillWidth: true }
                        LearnWithTovrinButton {
                            id: learnButton
                            objectName: "sessionLearn"
                            visible: root.model.showsTutorButton
                            compact: headerRow.width < headerRow.roomForFullHeader
                            title: "Learn with Tovrin"
                            help: "Learn this lecture's exam hints and what the professor stressed with Tovrin"
                            onActivated: root.model.learnWithTovrin()
                        }
                        SessionHeaderShareButton {
                            id: shareButton
                            visible: root.model.showsShareButton
                            count: root.model.sharing.people.length
                            isLecture: root.model.isLecture
                            onClicked: root.model.sharing.beginInvite()
                        }
                        Item {
                            implicitWidth: 30
                            implicitHeight: 30
                            TovrinIcon {
                                anchors.centerIn: parent
                                name: "ellipsis"
                                width: 16
                                height: 16
                                color: TovrinColor.text
                            }
                            MacMenuTrigger {
                                objectName: "sessionOptions"
                                anchors.fill: parent
                                label: root.model.optionsLabel
                                items: function () {
                                    const list = [{ title: root.model.detailsItemTitle, systemImage: "info.circle",
                                                    action: function () { root.model.showSessionInfo = true } }]
                                    if (root.model.deleteItemTitle !== "") {
                                        list.push(null)
                                        list.push({ title: root.model.deleteItemTitle, systemImage: "trash",
                                                    action: function () { root.model.requestDelete() } })
                                    }
                                    return list
                                }
                            }
                        }
                    }
                    SessionDetailTabs {
                        objectName: "sessionTabs"
                        Layout.fillWidth: true
                        tabs: root.model.tabs
                        selectedTab: root.model.selectedTab
                        reduceMotion: root.model.reduceMotion
                        onTabChosen: function (tab) { root.model.selectedTab = tab }
                    }
                }
            }

            // The content of the selected tab.
            Item {
                id: contentArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                // Made while the tab shows, so the thread's live stream lives only then.
                Loader {
                    objectName: "sessionDiscussion"
                    active: root.model.content === SessionDetailViewModel.Discussion && root.model.hasRecord
                    visible: active
                    anchors.fill: parent
                    sourceComponent: SessionDiscussionView {
                        thread: SessionDiscussionViewModel {
                            account: root.model.account // qmllint disable unqualified
                            sessionId: root.model.sessionId // qmllint disable unqualified
                            ownerUserId: root.model.ownerUserId // qmllint disable unqualified
                        }
                    }
                }

                ColumnLayout {
                    objectName: "sessionTranscriptColumn"
                    visible: root.model.content === SessionDetailViewModel.Transcript
                    // Kept while another tab is chosen: on show only with its tab.
                    PageLifecycle.active: visible
                    width: Math.min(680, contentArea.width - 48)
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.topMargin: 18
                    spacing: 18
                    SessionTitleBlock { model: root.model; Layout.fillWidth: true }
                    SessionTranscriptContent {
                        model: root.model.transcript
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                    }
                }

                // Brings the row being played back into view once the list was scrolled away.
                TranscriptReturnOverlayButton {
                    id: returnButton
                    objectName: "transcriptReturnButton"
                    readonly property bool wanted: root.model.content === SessionDetailViewModel.Transcript
                                                   && root.model.transcript.followOverlayVisible
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 30
                    z: 3
                    direction: root.model.transcript.followOverlayDirection
                    visible: wanted
                    opacity: wanted ? 1 : 0
                    scale: wanted ? 1 : 0.98
                    Behavior on opacity { NumberAnimation { duration: 160 } }
                    Behavior on scale { NumberAnimation { duration: 160 } }
                    onClicked: root.model.transcript.requestReturn()
                }

                Flickable {
                    id: scroller
                    objectName: "sessionScroll"
                    visible: root.model.content === SessionDetailViewModel.Scrolling
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: scrollColumn.implicitHeight + 22 + 28
                    boundsBehavior: Flickable.DragOverBounds
                    // Pulled down past the top and let go: refresh.
                    onDragEnded: if (contentY < -60) root.model.pullToRefresh()
                    Connections {
                        target: root.model
                        function onSelectedTabChanged() { scroller.contentY = 0 }
                    }

                    ColumnLayout {
                        id: scrollColumn
                        y: 22
                        width: Math.min(680, scroller.width - 48)
                        x: (scroller.width - width) / 2
                        spacing: 24
                        SessionTitleBlock { model: root.model; Layout.fillWidth: true }
                        Loader {
                            objectName: "sessionBody"
                            Layout.fillWidth: true
                            sourceComponent: {
                                switch (root.model.body) {
                                case SessionDetailViewModel.ProgressCard: return progressCard
                                case SessionDetailViewModel.LectureStudy: return lectureStudy
                                case SessionDetailViewModel.Overview: return overviewContent
                                case SessionDetailViewModel.Decisions: return decisionsContent
                                }
                                return null
                            }
                        }
                    }
                }
            }

            // The bar that opens the Ask chat: none while the session is processing or its
            // discussion is shown, and it hides itself while the chat panel is open, which here
            // is always (the panel sits beside the session).
            SessionAskBar {
                objectName: "sessionAskBar"
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                visible: !chatPanelOpen && !root.model.isProcessing
                         && root.model.content !== SessionDetailViewModel.Discussion
                isLecture: root.model.isLecture
                chatPanelOpen: true
                onActivated: sidePanel.panel.forceActiveFocus()
            }
        }

        // The chat side panel: the lecture side panel, else the session's Ask view.
        TovrinChatPanel {
            id: sidePanel
            panelName: "sessionSidePanel"
            availableWidth: root.width
            Loader {
                id: plainAsk
                anchors.fill: parent
                active: !root.model.usesLectureSidePanel
                sourceComponent: askStandIn
                // The chat belongs to one session: a capture saved as another builds it anew.
                Connections {
                    target: root.model
                    function onSessionIdChanged() {
                        plainAsk.active = false
                        plainAsk.active = Qt.binding(() => !root.model.usesLectureSidePanel)
                    }
                }
            }
            MacLectureSidePanel {
                objectName: "lectureSidePanel"
                anchors.fill: parent
                visible: root.model.usesLectureSidePanel
                sessionId: root.model.sessionId
                ownerUserId: root.model.ownerUserId
                materials: root.model.lectureMaterials
                tab: root.model.lecturePanelTab
                onTabChosen: function (tab) { root.model.lecturePanelTab = tab }
                tutor: askStandIn
            }
        }
    }

    Component {
        id: progressCard
        CaptureProgressCard {
            model: root.model.progressCard // qmllint disable unqualified
            reduceMotion: root.model.reduceMotion // qmllint disable unqualified
        }
    }
    Component {
        id: overviewContent
        SessionOverviewContent {
            sessionId: root.model.sessionId // qmllint disable unqualified
            sessionStore: root.model.sessionStore // qmllint disable unqualified
            retrying: root.model.notes.retrying // qmllint disable unqualified
            canRetry: root.model.offersNotesRetry // qmllint disable unqualified
            onRetryRequested: root.model.retryNotes() // qmllint disable unqualified
        }
    }
    Component {
        id: decisionsContent
        SessionDecisionsContent {
            sessionId: root.model.sessionId // qmllint disable unqualified
            sessionStore: root.model.sessionStore // qmllint disable unqualified
            projectStore: root.model.projectStore // qmllint disable unqualified
            account: root.model.account // qmllint disable unqualified
        }
    }
    Component {
        id: lectureStudy
        LectureStudyView {
            model: root.model.lecture.studyView // qmllint disable unqualified
            reduceMotion: root.model.reduceMotion // qmllint disable unqualified
            implicitHeight: contentHeight
            interactive: false
        }
    }
    // The session's Ask chat; in a lecture's side panel its header carries the panel's tabs.
    Component {
        id: askStandIn
        Item {
            id: askPanel
            objectName: "sessionAskPanel"
            SessionAskView {
                anchors.fill: parent
                model: root.model.ask(askPanel) // qmllint disable unqualified
                inPanel: true
                headerTabs: root.model.usesLectureSidePanel ? lectureAskTabs : null // qmllint disable unqualified
            }
        }
    }
    Component {
        id: lectureAskTabs
        MacPanelTabs {
            tab: root.model.lecturePanelTab // qmllint disable unqualified
            onChosen: (value) => root.model.lecturePanelTab = value // qmllint disable unqualified
        }
    }
    // The sheets, each over the whole window dimmed (they sit in the layer).
    MacSheetLayer {
        id: sheetLayer
        host: root
        shown: root.model.showSessionInfo || root.model.sharing.showInvite || root.model.deleteSheet !== null
    }
    SessionInfoSheet {
        parent: sheetLayer
        objectName: "sessionInfoSheet"
        visible: root.model.showSessionInfo
        anchors.centerIn: parent
        width: 480
        height: 340 + 64
        sessionTitle: root.model.infoTitle
        rows: root.model.infoRows
        onClose: root.model.showSessionInfo = false
    }
    SessionInviteSheet {
        parent: sheetLayer
        objectName: "sessionInviteSheet"
        visible: root.model.sharing.showInvite
        anchors.centerIn: parent
        width: 480
        height: 420
        email: root.model.sharing.inviteEmail
        onEmailChanged: if (root.model.sharing.inviteEmail !== email) root.model.sharing.inviteEmail = email
        message: root.model.sharing.message
        isBusy: root.model.sharing.isInviting
        limit: root.model.sharing.inviteLimit
        people: root.model.sharing.people
        peopleLoaded: root.model.sharing.peopleLoaded
        peopleError: root.model.sharing.peopleError
        removingEmail: root.model.sharing.removingEmail
        onSubmit: root.model.sharing.submitInvite()
        onRemove: function (email) { root.model.sharing.removeShare(email) }
        onCancel: root.model.sharing.cancelInvite()
    }
    Loader {
        parent: sheetLayer
        anchors.centerIn: parent
        active: root.model.deleteSheet !== null
        sourceComponent: MacDeleteConfirmSheet {
            model: root.model.deleteSheet // qmllint disable unqualified
        }
    }
}
