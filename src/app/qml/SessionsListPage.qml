import QtQuick
import Tovrin.App
import Tovrin.Navigation
import Tovrin.Sessions
import Tovrin.Uploads

// The navigation stack's sessions page, in a centred column at most 728 pixels wide: the home
// screen's Sessions tab at the root, a pushed page above it. Owns its view model.
Item {
    id: page
    required property Navigator navigator
    required property int pageKey
    // Shown while it is the navigator's top page.
    PageLifecycle.navigator: page.navigator
    PageLifecycle.pageKey: page.pageKey
    property bool isRootTab: true
    property string title: "Sessions"

    SessionsView {
        id: view
        width: Math.min(728, page.width)
        height: page.height
        anchors.horizontalCenter: parent.horizontalCenter
        navigator: page.navigator
        pageKey: page.pageKey
        model: AppServices.sessionScreens.sessionsList(page.isRootTab, page)
        // Recordings kept on this computer that still wait to be saved.
        unsavedRecordingsCard: Component {
            UnsavedRecordingsCard {
                id: card
                model: AppServices.sessionScreens.unsavedRecordings(view.model, card) // qmllint disable unqualified
            }
        }
    }
}
