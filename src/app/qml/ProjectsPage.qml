import QtQuick
import Tovrin.App
import Tovrin.Navigation
import Tovrin.Projects

// The navigation stack's projects page (the home screen's Projects tab, or pushed from the
// sessions page), in a centred column at most 728 pixels wide, over a view model it owns.
Item {
    id: page
    required property Navigator navigator
    required property int pageKey
    // Shown while it is the navigator's top page.
    PageLifecycle.navigator: page.navigator
    PageLifecycle.pageKey: page.pageKey
    property bool isRootTab: false
    property string title: "Projects"

    ProjectsView {
        width: Math.min(728, page.width)
        height: page.height
        anchors.horizontalCenter: parent.horizontalCenter
        navigator: page.navigator
        pageKey: page.pageKey
        model: AppServices.projectScreens.projectsPage(page.isRootTab, page)
    }
}
