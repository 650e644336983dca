import QtQuick
import Tovrin.Navigation
import Tovrin.Projects

// The navigation stack's page of one project: the project screen over a view model built for
// the destination, owned by this page.
Item {
    id: page
    required property Navigator navigator
    required property int pageKey
    // Shown while it is the navigator's top page.
    PageLifecycle.navigator: page.navigator
    PageLifecycle.pageKey: page.pageKey
    required property var destination
    // Where the screen's view model comes from (the application's services).
    required property ProjectScreens screens
    property string title: screen.title

    ProjectDetailView {
        id: screen
        anchors.fill: parent
        navigator: page.navigator
        pageKey: page.pageKey
        model: page.screens.open(page.destination.id, page.destination.tab, page.destination.title, page)
    }
}
