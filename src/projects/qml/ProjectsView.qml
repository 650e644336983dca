import QtQuick
import Tovrin.Design
import Tovrin.Navigation
import Tovrin.Projects

// The projects page: the browser over the account's projects and classes, the create sheet,
// and, when pushed from the sessions page, a back button and the three-tab bar.
Item {
    id: page
    objectName: "projectsView"
    required property ProjectsViewModel model
    required property Navigator navigator
    required property int pageKey
    property string title: "Projects"

    Accessible.role: Accessible.Pane
    Accessible.name: page.title

    TovrinPageBackground { anchors.fill: parent }

    ProjectsBrowser {
        id: browser
        anchors.fill: parent
        browser: page.model.browser
        hasStatus: page.model.hasStatus
        status: page.model.statusText
        isBusy: page.model.isBusy
        showsBack: !page.model.isRootTab
        sidePadding: page.model.horizontalPadding(page.width)
        bottomInset: bar.visible ? bar.height : 0
        onBack: page.navigator.dismiss(page.pageKey)
        onCreate: page.model.beginCreateProject()
        onSelect: function (projectId) { page.model.openProject(projectId) }
    }

    BottomNavBar {
        id: bar
        objectName: "projectsBottomBar"
        visible: !page.model.isRootTab
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        selected: AppTab.Projects
        color: TovrinColor.bottomBarFill
        onHome: page.navigator.dismiss(page.pageKey)
        onSessions: page.model.showSessions()
    }

    CreateProjectSheetPopup {
        objectName: "projectsCreatePopup"
        creator: page.model.creator
    }

    // Each showing syncs the list (the tab selected, or the page uncovered).
    PageLifecycle.onShown: page.model.appear()
}
