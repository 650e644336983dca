import QtQuick
import Tovrin.Tutor
import Tovrin.WebView

// The tutor's web page with its bridge. The page's script and the token go in through the port
// in C++. The port makes the view (TutorWebPage) in a context of its own, so the host may
// destroy this item at any time: the port then tells the page it is left and keeps the page
// open, out of sight, until that call has run.
Item {
    id: root
    required property MacTutorWebCoordinator coordinator

    TutorWebViewPort {
        host: root.coordinator
        page: Qt.resolvedUrl("TutorWebPage.qml")
    }
}
