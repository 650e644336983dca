import QtQuick
import Tovrin.App
import Tovrin.Navigation

// The navigation stack's page of one project or class: the project screen over a view model
// built for the destination, owned by this page.
Item {
    id: page
    required property Navigator navigator
    required property int pageKey
    required property var destination
    property string title: screen.title

    ProjectDetailView {
        id: screen
        anchors.fill: parent
        navigator: page.navigator
        pageKey: page.pageKey
        model: ProjectScreens.open(page.destination.id, page.destination.tab, page.destination.title,
                                   page.destination.kind === Destination.Class, page)
    }
}
