import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// The frame of a page pushed from a row of the account page: top bar, optional subtitle, then
// the page's own content.
Rectangle {
    id: page
    required property string title
    property string subtitle: ""
    default property alias content: contentColumn.data
    signal back()

    color: TovrinColor.background
    Accessible.name: page.title

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 28
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            x: 25
            width: parent.width - 50
            spacing: 16

            AccountTopBar {
                title: page.title
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 7
                onBack: page.back()
            }
            Text {
                objectName: "accountDetailSubtitle"
                visible: page.subtitle !== ""
                text: page.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: TovrinFont.font(15)
                color: TovrinColor.secondaryText
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ColumnLayout {
                id: contentColumn
                spacing: 16
                Layout.fillWidth: true
            }
        }
    }
}
