import QtQuick
import Tovrin.App
import Tovrin.Design

// Invisible: opens the pending link through the navigator, and tells why when it cannot.
Item {
    id: root
    width: 0
    height: 0
    Accessible.ignored: true

    // Where the link opens; the application's navigator when none is given.
    property alias navigator: opener.navigator
    readonly property TovrinLinkInbox links: AppServices.linkInbox

    TovrinLinkOpener {
        id: opener
    }

    // The notice, made the first time there is one and then kept.
    OnDemandLoader {
        address: "qrc:/Tovrin/App/TovrinLinkNoticeDialog.qml"
        wanted: root.links.notice !== ""
        properties: ({ links: root.links })
    }
}
