import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// The tutor page until its own page is built: its title and the page's end action. Like the
// tutor page it has no Back; "End" leaves it the way the page's own end would.
Item {
    id: page
    required property string title
    signal ended()

    Accessible.role: Accessible.Pane
    Accessible.name: page.title

    TovrinPageBackground { anchors.fill: parent }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 18
        spacing: 14

        Text {
            objectName: "tutorStandInTitle"
            text: page.title
            textFormat: Text.PlainText
            font: TovrinFont.font(20, Font.DemiBold)
            color: TovrinColor.text
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Layout.fillWidth: true
        }
        MacButtonStyle {
            objectName: "tutorStandInEnd"
            kind: "secondary"
            compact: true
            text: "End"
            Accessible.name: "End tutor"
            onClicked: page.ended()
        }
    }
}
