import QtQuick
import Tovrin.Classes
import Tovrin.Design
import Tovrin.Navigation
import Tovrin.Projects

// Its components reach this piece by id, as the views that show them make them.
// qmllint disable unqualified

// The class page as the screen of a class shows it: the class workspace over the screen's page
// model, with its members sheet and the chosen lecture's transcript, following
// the navigator (a lecture row of the sidebar chosen again, the exam sheet's row) and writing
// what it moves to back to the stack.
ClassSeriesWorkspace {
    id: classPage
    required property ClassDetailViewModel screen
    property Navigator navigator: null
    property int pageKey: -1
    // The lecture the page shows first and follows (a lecture row of the sidebar).
    property string openLecture: ""
    // The height of the screen's scrolling viewport the page sits in.
    property real viewportHeight: 0

    model: classPage.screen.page
    reduceMotion: TovrinMotion.reduceMotion
    membersContent: Component {
        ProjectMembersContent {
            id: classMembers
            // Owned by this content, so it goes when the class page's sheet closes.
            model: classPage.screen.projectScreen.members(classMembers)
        }
    }
    transcriptContent: Component {
        ClassLectureTranscriptPane {
            id: lectureTranscript
            // As tall as the screen's viewport, so its list scrolls inside it; owned by this
            // content, so playback ends with the transcript tab.
            implicitHeight: Math.max(360, classPage.viewportHeight - 36)
            model: classPage.screen.transcript(lectureTranscript)
        }
    }

    // What the page chooses while it is being made (its first lecture) reaches the stack once
    // the push is over: the stack cannot follow the navigator in the middle of a push.
    property bool settled: false
    // Made: the screen's later choices of a lecture reach the model (the first is taken below).
    property bool made: false
    Timer {
        id: retargetAfterPush
        interval: 0
        onTriggered: {
            classPage.settled = true
            classPage.retarget()
        }
    }
    Component.onCompleted: {
        model.appeared()
        model.focus.openLecture(classPage.openLecture)
        made = true
        retargetAfterPush.start()
    }
    Component.onDestruction: model.disappeared()
    onOpenLectureChanged: if (classPage.made) classPage.model.focus.openLecture(classPage.openLecture)
    // The sidebar asks again for the lecture this page shows: it is chosen again, whatever the
    // page moved to since. The sidebar's exam sheet row for this class opens the sheet in place;
    // a lecture row closes it.
    Connections {
        target: classPage.navigator
        function onReopened(key: int, destination: destination) {
            if (key !== classPage.pageKey)
                return
            if (destination.kind === Destination.Lecture) {
                classPage.model.focus.showingExams = false
                classPage.model.focus.openLecture(destination.id)
            } else if (destination.kind === Destination.Class && destination.tab === "exams") {
                classPage.model.focus.showingExams = true
            }
        }
    }
    // What the page moves to by itself (a lecture from the exam sheet, an attached or removed
    // lecture, the exam sheet) goes back to the stack, so the sidebar marks what the page shows.
    function retarget() {
        const nav = classPage.navigator
        const m = classPage.model
        if (!nav || classPage.pageKey < 0 || m.projectId === "")
            return
        if (m.focus.showingExams)
            nav.retarget(classPage.pageKey, nav.destination(Destination.Class, m.projectId, "exams", classPage.screen.projectScreen.shownTitle)) // qmllint disable unqualified
        else if (m.focus.selected !== "")
            nav.retarget(classPage.pageKey, nav.lectureDestination(m.projectId, m.focus.selected, m.lectureTitle))
        else
            nav.retarget(classPage.pageKey, nav.destination(Destination.Class, m.projectId, "", classPage.screen.projectScreen.shownTitle)) // qmllint disable unqualified
    }
    Connections {
        target: classPage.model.focus
        function onSelectedChanged() { if (classPage.settled) classPage.retarget() }
        function onShowingExamsChanged() { if (classPage.settled) classPage.retarget() }
    }
}
