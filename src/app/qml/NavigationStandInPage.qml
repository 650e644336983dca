import QtQuick
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Navigation

// A pushed screen whose own page has not been built yet: its title and Back, nothing more.
Item {
    id: page
    required property Navigator navigator
    required property int pageKey
    // Shown while it is the navigator's top page.
    PageLifecycle.navigator: page.navigator
    PageLifecycle.pageKey: page.pageKey
    required property string title
    // A root page stands in too, with nothing to go back to.
    property bool showsBack: true

    Accessible.role: Accessible.Pane
    Accessible.name: page.title

    TovrinPageBackground { anchors.fill: parent }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 18
        spacing: 14

        MacButtonStyle {
            objectName: "standInBack"
            visible: page.showsBack
            kind: "secondary"
            compact: true
            text: "Back"
            Accessible.name: text
            // Only this page: another page pushed meanwhile stays.
            onClicked: page.navigator.dismiss(page.pageKey)
        }
        Text {
            objectName: "standInTitle"
            text: page.title
            textFormat: Text.PlainText
            font: TovrinFont.font(20, Font.DemiBold)
            color: TovrinColor.text
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.fillWidth: true
        }
    }
}
