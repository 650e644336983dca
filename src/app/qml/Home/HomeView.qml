import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import Tovrin.App
import Tovrin.Design
import Tovrin.Meetings
import Tovrin.Navigation
import Tovrin.Services
import Tovrin.Settings
import Tovrin.Tutor

// The signed-in window: the app shell with the navigation stack as its detail. The stack view
// mirrors the navigator's pages by their keys: a page that keeps its key keeps its item (home
// keeps its scroll under what is opened over it), a new key makes a fresh one.
Item {
    id: root
    required property HomeViewModel model
    property Navigator navigator: AppServices.navigator
    // Loads the notification inbox when shown (the tests leave it off).
    property bool loadsInbox: true

    // Whether the screen shows what the user waits for: the window's first frame with it is the
    // start-up's (FirstFrame): the dashboard with the sidebar's sessions, once the saved list is read.
    readonly property bool screenComplete: shell.sidebar.model.sessionsSettled

    // The navigator's keys of the pages on the stack view, bottom first.
    property var shownKeys: []

    // The one place that maps a destination to its page and the page's properties. Root pages
    // (the tabs) and the calendar sit in a centred column at most 728 pixels wide.
    function pageFor(destination, key, isRoot) {
        switch (destination.kind) {
        case Destination.Home:
            return { component: homePage, properties: { pageKey: key } }
        case Destination.Sessions:
            return { component: root.page("SessionsListPage"),
                     properties: { navigator: root.navigator, pageKey: key, isRootTab: isRoot } }
        case Destination.Projects:
            return { component: root.page("ProjectsPage"),
                     properties: { navigator: root.navigator, pageKey: key, isRootTab: isRoot } }
        case Destination.Calendar:
            return { component: root.page("HomeCalendarPage"), properties: { navigator: root.navigator, pageKey: key } }
        case Destination.Session:
            // A tutor session ("tutor-" ids) belongs to the tutor page.
            if (!destination.id.startsWith("tutor-"))
                return { component: root.page("SessionDetailPage"),
                         properties: { navigator: root.navigator, pageKey: key, destination: destination } }
            return { component: root.page("HomeTutorPage"),
                     properties: { navigator: root.navigator, pageKey: key, home: root.model, sessionID: destination.id } }
        case Destination.Tutor:
            return { component: root.page("HomeTutorPage"), properties: { navigator: root.navigator, pageKey: key, home: root.model } }
        case Destination.Project:
            return { component: root.page("ProjectDetailPage", "Projects"),
                     properties: { navigator: root.navigator, pageKey: key, destination: destination,
                                   screens: AppServices.projectScreens } }
        case Destination.Class:
        case Destination.Lecture: // the class page, at that lecture
            return { component: root.page("ClassDetailPage", "Classes"),
                     properties: { navigator: root.navigator, pageKey: key, destination: destination,
                                   screens: AppServices.classScreens } }
        default:
            return { component: root.page("NavigationStandInPage"),
                     properties: { navigator: root.navigator, pageKey: key, title: root.titleOf(destination) } }
        }
    }
    // The pages other than home, by file name in this module or in the named area's (`area`):
    // each is compiled the first time it is opened rather than with the window, and its
    // component kept.
    property var pageComponents: ({})
    function page(name, area) {
        const address = "qrc:/Tovrin/" + (area ?? "App") + "/" + name + ".qml"
        let component = root.pageComponents[address]
        if (!component) {
            component = Qt.createComponent(address, Component.PreferSynchronous, root)
            if (component.status === Component.Error)
                console.error(component.errorString())
            root.pageComponents[address] = component
        }
        return component
    }
    function titleOf(destination) {
        if (destination.title !== "")
            return destination.title
        switch (destination.kind) {
        case Destination.Sessions: return "Sessions"
        case Destination.Projects: return "Projects"
        case Destination.Session: return "Session"
        case Destination.Project: return "Project"
        case Destination.Class: return "Class"
        case Destination.Lecture: return "Lecture"
        case Destination.Calendar: return "Calendar"
        case Destination.Tutor: return "Tutor"
        }
        return ""
    }

    // Keeps the pages both stacks share, pops the rest and pushes the navigator's new ones.
    // Without transitions: Qt 6.4's Basic ones left pushed pages undrawn offscreen.
    // A page made by a push may move the navigator at once (a class page choosing its lecture, a
    // click handled while the page is made): the stack view refuses an operation during its own
    // push, so such a change waits for the running pass and is followed right after it.
    property bool following: false
    property bool followAgain: false
    function follow() {
        if (root.following) {
            root.followAgain = true
            return
        }
        root.following = true
        do {
            root.followAgain = false
            root.followOnce()
        } while (root.followAgain)
        root.following = false
    }
    function followOnce() {
        // Copies: a list property read from C++ stays a live view of it.
        const keys = Array.from(root.navigator.keys)
        const destinations = Array.from(root.navigator.stack)
        let same = 0
        while (same < keys.length && same < root.shownKeys.length && keys[same] === root.shownKeys[same])
            ++same
        // What the stack view holds is written down before any page is made, so a pass that
        // follows this one starts from it.
        root.shownKeys = keys
        if (same === 0)
            stack.clear(StackView.Immediate)
        else if (same < stack.depth)
            stack.pop(stack.get(same - 1, StackView.DontLoad), StackView.Immediate)
        for (let i = same; i < keys.length; ++i) {
            const page = root.pageFor(destinations[i], keys[i], i === 0)
            stack.push(page.component, page.properties, StackView.Immediate)
        }
        // A page changed in place (a class switching to its exam sheet) keeps its place and
        // takes its new title.
        for (let j = 0; j < same; ++j) {
            const item = stack.get(j, StackView.DontLoad)
            if (item && item.title !== undefined && destinations[j].kind !== Destination.Home)
                item.title = root.titleOf(destinations[j])
        }
    }

    TovrinPageBackground { anchors.fill: parent }
    FocusReveal {}

    TovrinAppShell {
        id: shell
        objectName: "appShell"
        anchors.fill: parent
        onDeleted: function (id) { root.model.closeDeleted(id) }

        StackView {
            id: stack
            objectName: "navigationStack"
            anchors.fill: parent
            // The main pane, named after the page it shows.
            Accessible.name: root.titleOf(root.navigator.current) || "Home"
        }
    }

    Connections {
        target: root.navigator
        function onStackChanged() { root.follow() }
    }

    // Made when a link first waits to be opened (one given at start included), and kept.
    OnDemandLoader {
        address: "qrc:/Tovrin/App/TovrinLinkOpenerView.qml"
        wanted: AppServices.linkInbox !== null
                && (AppServices.linkInbox.hasTarget || AppServices.linkInbox.notice !== "")
        properties: ({ navigator: root.navigator })
    }

    // The capture entry's dialogs (the purpose sheet, the file dialog, the sign-in alert) are
    // made the first time the capture asks for one, and kept: the file dialog brings in Qt Quick
    // Dialogs, which nothing else on the home screen needs.
    OnDemandLoader {
        id: captureDialogs
        readonly property HomeCapture capture: root.model.capture
        address: "qrc:/Tovrin/App/HomeCaptureDialogs.qml"
        wanted: captureDialogs.capture !== null && (captureDialogs.capture.captureAction !== ""
                                                    || captureDialogs.capture.showFileImporter
                                                    || captureDialogs.capture.showSignInRequired)
        properties: ({ capture: captureDialogs.capture })
    }

    // The needs-attention list, made the first time its model asks for it and then kept.
    OnDemandLoader {
        address: "qrc:/Tovrin/App/HomeNeedsAttentionPopup.qml"
        wanted: root.model.needsAttention !== null && root.model.needsAttention.showNeedsAttention
        properties: ({ model: root.model.needsAttention, host: root })
    }

    // The sign-in alert, made the first time the model asks for it and then kept.
    OnDemandLoader {
        address: "qrc:/Tovrin/App/HomeSignInAlert.qml"
        wanted: root.model.showSignInRequired
        properties: ({ model: root.model })
    }

    Component {
        id: homePage
        Item {
            id: home
            property int pageKey: -1
            PageLifecycle.navigator: root.navigator // qmllint disable unqualified
            PageLifecycle.pageKey: home.pageKey
            HomeDashboard {
                objectName: "homeDashboard"
                width: Math.min(728, home.width)
                height: home.height
                anchors.horizontalCenter: parent.horizontalCenter
                captureStatusText: root.model.capture ? root.model.capture.captureStatusText : "" // qmllint disable unqualified
                captureStatusSessionID: root.model.capture ? root.model.capture.captureStatusSessionID : "" // qmllint disable unqualified
                isUploadingAudio: root.model.capture ? root.model.capture.isUploadingAudio : false // qmllint disable unqualified
                tutorShown: root.model.showTutor // qmllint disable unqualified
                needsAttentionCount: root.model.needsAttention ? root.model.needsAttention.rows.count : 0 // qmllint disable unqualified
                // The dashboard's own choices push over the current stack.
                onOpenCalendar: root.navigator.open(root.navigator.destination(Destination.Calendar, "", "", "Calendar")) // qmllint disable unqualified
                onOpenTutor: root.navigator.open(root.navigator.destination(Destination.Tutor, "", "", "Tutor")) // qmllint disable unqualified
                onOpenNeedsAttention: if (root.model.needsAttention) root.model.needsAttention.open() // qmllint disable unqualified
                onOpenSession: function (sessionId) { root.model.showSession(sessionId) }
                onOpenProject: function (projectId) { root.model.showProject(projectId) }
                onImportAudio: if (root.model.capture) root.model.capture.requestUpload() // qmllint disable unqualified
                onCaptureSaved: root.model.refresh() // qmllint disable unqualified
                onRefreshRequested: root.model.refresh() // qmllint disable unqualified
            }
            // The account's content language, over the home tab while signed in.
            MacLanguageButton {
                anchors.top: parent.top
                anchors.topMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 16
                visible: root.model.showsLanguageButton // qmllint disable unqualified
                account: AppServices.accountStore
            }
        }
    }

    function loadInbox() {
        if (root.loadsInbox && root.Window.window && root.Window.window.visible)
            AppServices.notificationInbox.loadForWindow()
    }
    Connections {
        target: root.Window.window
        function onVisibleChanged() { root.loadInbox() }
    }
    Component.onCompleted: {
        root.follow()
        root.model.appear()
        root.loadInbox()
    }
}
