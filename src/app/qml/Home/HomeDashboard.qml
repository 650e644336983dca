import QtQuick
import QtQuick.Layouts
import Tovrin.App
import Tovrin.Design

// The home tab's page: greeting, capture controls with the tutor button, the capture status
// line, recordings not saved yet, the next meeting with the open deadlines, and today's recent
// session and project. It navigates nowhere itself: the home host connects its signals.
Item {
    id: root

    // What the capture in progress reports (the home host's capture state).
    property string captureStatusText: ""
    property string captureStatusSessionID: ""
    property bool isUploadingAudio: false
    // The tutor page covers the dashboard: the tutor button keeps still.
    property bool tutorShown: false
    // The open deadlines (the needs-attention list's count).
    property int needsAttentionCount: 0
    // The recordings not saved yet; the host may hand in its own card, an Item with a
    // `shows` property saying whether it has anything to show; without one the dashboard makes
    // its own.
    property Component unsavedCard: null
    readonly property MacUnsavedRecordingsCardModel unsavedModel: MacUnsavedRecordingsCardModel {}
    property HomeDashboardModel model: HomeDashboardModel {}

    signal openCalendar()
    signal openTutor()
    signal openNeedsAttention()
    signal openSession(string sessionId)
    signal openProject(string projectId)
    // "Upload audio" in the capture controls.
    signal importAudio()
    // The capture controls saved a recording: the host syncs the session list.
    signal captureSaved()
    // Pulled down at the top: the host syncs the account's lists (the meetings among them).
    signal refreshRequested()

    Binding { target: root.model; property: "captureStatusText"; value: root.captureStatusText }
    Binding { target: root.model; property: "needsAttentionCount"; value: root.needsAttentionCount }
    Connections {
        target: root.model
        function onOpenSession(sessionId) { root.openSession(sessionId) }
        function onOpenProject(projectId) { root.openProject(projectId) }
    }
    // The daypart is looked at again every minute while the page is shown.
    Timer {
        interval: 60000
        repeat: true
        running: root.visible
        onTriggered: root.model.recheckDaypart()
    }

    Component {
        id: tutorButton
        HomeTutorButton {
            objectName: "tutorButton"
            isCovered: root.tutorShown // qmllint disable unqualified
            onClicked: root.openTutor() // qmllint disable unqualified
        }
    }

    TovrinPageBackground { anchors.fill: parent }

    Flickable {
        id: scroller
        objectName: "dashboardScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(column.implicitHeight + 32, height)
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        // Pulled down past the top and let go: refresh.
        property bool pulled: false
        onContentYChanged: if (contentY < -64) pulled = true
        onMovementEnded: if (pulled) { pulled = false; root.refreshRequested() }

        ColumnLayout {
            id: column
            objectName: "dashboardColumn"
            width: Math.min(scroller.width - 48, 460)
            x: (scroller.width - width) / 2
            // A short dashboard sits in the middle of the window.
            y: 4 + Math.max(0, (scroller.height - 32 - implicitHeight) / 2)
            spacing: 28

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                HomeDaypartArt {
                    objectName: "daypartArt"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 84
                    Layout.preferredHeight: 84
                    Layout.bottomMargin: 24
                    isDaytime: root.model.isDaytime
                }
                Text {
                    objectName: "headline"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 30
                    text: "Make room for tovrin."
                    textFormat: Text.PlainText
                    font.pixelSize: TovrinFont.pixelSize(TovrinFont.Title)
                    font.weight: Font.DemiBold
                    font.letterSpacing: -0.7
                    color: TovrinColor.text
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                MacHomeCaptureControls {
                    objectName: "homeCaptureControls"
                    Layout.fillWidth: true
                    enabled: !root.isUploadingAudio
                    onUpload: root.importAudio()
                    onSaved: root.captureSaved()
                    trailing: tutorButton
                }
            }

            // Made the first time there is a status to show, and then kept.
            OnDemandLoader {
                Layout.fillWidth: true
                visible: root.model.showsCaptureStatus
                active: false
                wanted: root.model.showsCaptureStatus
                sourceComponent: CaptureStatusStrip {
                    objectName: "captureStatusStrip"
                    text: root.captureStatusText // qmllint disable unqualified
                    isBusy: root.isUploadingAudio // qmllint disable unqualified
                }
            }

            // Without a card of the host's, the dashboard's own is made the first time its model
            // has something to show, and then kept.
            OnDemandLoader {
                id: unsavedLoader
                objectName: "unsavedCardLoader"
                readonly property Item card: item as Item
                // The card's own wish: its visible property also reflects this loader's.
                readonly property bool shows: item !== null
                                              && (root.unsavedCard === null ? root.unsavedModel.shows
                                                                            : item.shows === true) // qmllint disable type
                Layout.fillWidth: true
                Layout.preferredHeight: card ? card.implicitHeight : 0
                visible: shows
                sourceComponent: root.unsavedCard
                address: "qrc:/Tovrin/App/MacUnsavedRecordingsCard.qml"
                wanted: root.unsavedCard === null && root.unsavedModel.shows
                properties: ({ model: root.unsavedModel })
                onLoaded: if (root.unsavedCard === null)
                    item.openSession.connect(rowData => root.model.openSessionNow(rowData.id)) // qmllint disable type
            }

            HomeGroupedCard {
                objectName: "groupedCard"
                Layout.fillWidth: true
                HomeUpcomingMeetingsCard {
                    objectName: "meetingsCard"
                    width: parent.width
                    cardCorner: Qt.AlignTop
                    meetings: root.model.firstMeeting
                    totalCount: root.model.meetingCount
                    isLoading: root.model.meetingsLoading
                    message: root.model.meetingsMessage
                    isSignedIn: root.model.isSignedIn
                    onClicked: root.openCalendar()
                }
                Rectangle {
                    x: 44
                    width: parent.width - 44
                    height: 1
                    color: TovrinColor.separator
                }
                HomeGroupedRow {
                    objectName: "needsAttentionRow"
                    width: parent.width
                    cardCorner: Qt.AlignBottom
                    systemName: "checkmark.circle"
                    title: root.model.needsAttentionTitle
                    count: root.model.needsAttentionCountText
                    accessibilityName: root.model.needsAttentionAccessibleName
                    onClicked: root.openNeedsAttention()
                }
            }

            TodaySummaryCard {
                objectName: "recentSection"
                Layout.fillWidth: true
                visible: root.model.showsRecent
                items: root.model.recentItems
                onOpenSession: root.model.openRecentSession()
                onOpenProject: root.model.openRecentProject()
            }
        }
    }
}
