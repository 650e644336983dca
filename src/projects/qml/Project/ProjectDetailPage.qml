import QtQuick
import Tovrin.Navigation
import Tovrin.Projects

// The navigation stack's page of one project or class: the project screen over a view model
// built for the destination, owned by this page.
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

    // A lecture opens its class's page with that lecture chosen.
    readonly property bool isLecture: page.destination.kind === Destination.Lecture

    ProjectDetailView {
        id: screen
        anchors.fill: parent
        navigator: page.navigator
        pageKey: page.pageKey
        openLecture: page.isLecture ? page.destination.id : ""
        screens: page.screens
        model: page.screens.open(page.isLecture ? page.destination.parentId : page.destination.id,
                                   page.isLecture ? "" : page.destination.tab,
                                   page.isLecture ? "" : page.destination.title,
                                   page.isLecture || page.destination.kind === Destination.Class, page)
    }
}
