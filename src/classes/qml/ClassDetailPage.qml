import QtQuick
import Tovrin.Classes
import Tovrin.Navigation

// The navigation stack's page of one class, or of a lecture (its class at that lecture): the
// class screen over a view model built for the destination, owned by this page.
Item {
    id: page
    required property Navigator navigator
    required property int pageKey
    // Shown while it is the navigator's top page.
    PageLifecycle.navigator: page.navigator
    PageLifecycle.pageKey: page.pageKey
    required property var destination
    // Where the screen's view model comes from (the application's services).
    required property ClassScreens screens
    property string title: screen.title

    readonly property bool isLecture: page.destination.kind === Destination.Lecture

    ClassDetailView {
        id: screen
        anchors.fill: parent
        navigator: page.navigator
        pageKey: page.pageKey
        openLecture: page.isLecture ? page.destination.id : ""
        model: page.screens.open(page.isLecture ? page.destination.parentId : page.destination.id,
                                 page.isLecture ? "" : page.destination.tab,
                                 page.isLecture ? "" : page.destination.title, page)
    }
}
