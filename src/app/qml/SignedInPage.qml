import QtQuick
import QtQuick.Controls
import Tovrin.App
import Tovrin.Navigation
import Tovrin.Services

// The signed-in window: a stack of screens that follows the navigator, which is the truth;
// this view only mirrors it. The one place that maps each kind of destination to its screen.
Item {
    id: root
    required property Navigator navigator
    // Loads the notification inbox when shown (the tests leave it off).
    property bool loadsInbox: true

    // The navigator's keys of the pages on the stack view, bottom first.
    property var shownKeys: []

    // The page of a destination and its properties.
    function pageFor(destination, key) {
        switch (destination.kind) {
        case Destination.Home:
            return { component: homePage, properties: {} }
        case Destination.Session:
            return { component: sessionPage,
                     properties: { navigator: root.navigator, pageKey: key, destination: destination } }
        case Destination.Sessions:
        case Destination.Project:
        case Destination.Class:
        case Destination.Lecture:
        case Destination.Calendar:
        case Destination.Tutor:
        default:
            return { component: standInPage,
                     properties: { navigator: root.navigator, pageKey: key, title: root.standInTitle(destination) } }
        }
    }
    function standInTitle(destination) {
        if (destination.title !== "")
            return destination.title
        switch (destination.kind) {
        case Destination.Sessions: return "Sessions"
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
    function follow() {
        // Copies: a list property read from C++ stays a live view of it.
        const keys = Array.from(root.navigator.keys)
        const destinations = Array.from(root.navigator.stack)
        let same = 0
        while (same < keys.length && same < root.shownKeys.length && keys[same] === root.shownKeys[same])
            ++same
        if (same === 0)
            stack.clear(StackView.Immediate)
        else if (same < root.shownKeys.length)
            stack.pop(stack.get(same - 1, StackView.DontLoad), StackView.Immediate)
        for (let i = same; i < keys.length; ++i) {
            const page = root.pageFor(destinations[i], keys[i])
            stack.push(page.component, page.properties, StackView.Immediate)
        }
        // A page opened again keeps its place and takes its new title.
        for (let j = 0; j < same; ++j) {
            const item = stack.get(j, StackView.DontLoad)
            if (item && item.title !== undefined && destinations[j].kind !== Destination.Home)
                item.title = root.standInTitle(destinations[j])
        }
        root.shownKeys = keys
    }

    // The sidebar at the left, the navigator's screens beside it.
    TovrinMacSidebar {
        id: sidebar
        objectName: "sidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: 292
        onSettingsRequested: MacSettings.openLast()
    }

    StackView {
        id: stack
        objectName: "navigationStack"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: sidebar.right
        anchors.right: parent.right
    }

    Connections {
        target: root.navigator
        function onStackChanged() { root.follow() }
    }
    Component.onCompleted: {
        root.follow()
        root.loadInbox()
    }

    Component { id: homePage; SignedInHome {} }
    Component { id: standInPage; NavigationStandInPage {} }
    Component { id: sessionPage; SessionDetailPage {} }

    TovrinLinkOpenerView {
        navigator: root.navigator
    }

    function loadInbox() {
        if (root.loadsInbox && root.Window.window && root.Window.window.visible)
            MacNotificationInbox.loadForWindow()
    }
    Connections {
        target: root.Window.window
        function onVisibleChanged() { root.loadInbox() }
    }
}
