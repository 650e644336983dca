import QtQuick
import Tovrin.App
import Tovrin.Navigation

// The bottom page of the signed-in window until the home host takes its place: the dashboard,
// whose rows open their screens through the navigator.
HomeDashboard {
    id: root

    function open(kind, id, title) {
        const navigator = AppServices.navigator
        navigator.openAtRoot(navigator.destination(kind, id, "", title))
    }

    onOpenSession: function (sessionId) { root.open(Destination.Session, sessionId, "") }
    onOpenProject: function (projectId) { root.open(Destination.Project, projectId, "") }
    onOpenCalendar: root.open(Destination.Calendar, "", "Upcoming meetings") // qmllint disable unqualified
    onOpenTutor: root.open(Destination.Tutor, "", "Tutor") // qmllint disable unqualified
}
