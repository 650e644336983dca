import QtQuick
import Tovrin.App
import Tovrin.Navigation
import Tovrin.Sessions

// The navigation stack's page of one session: the session screen over a view model built for
// the destination, owned by this page.
Item {
    id: page
    required property Navigator navigator
    required property int pageKey
    // Shown while it is the navigator's top page.
    PageLifecycle.navigator: page.navigator
    PageLifecycle.pageKey: page.pageKey
    required property var destination
    property string title: screen.title

    SessionDetailView {
        id: screen
        anchors.fill: parent
        navigator: page.navigator
        pageKey: page.pageKey
        model: AppServices.sessionScreens.open(page.destination.id, page.destination.tab, page.destination.title,
                                   page.destination.timeOffset, page)
    }
}
