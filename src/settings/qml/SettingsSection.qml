import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A titled block of a settings pane: the title, an optional explanation and the rows under it.
// The pane puts a SettingsDivider between rows itself. An empty title is left out; the detail
// is shown whenever hasDetail holds (by default when it is not empty).
ColumnLayout {
    id: section
    property string title: ""
    property string detail: ""
    property bool hasDetail: detail !== ""
    default property alias content: body.data

    spacing: 0
    Layout.fillWidth: true
    // The gap to the next section.
    Layout.bottomMargin: 34

    Text {
        objectName: "sectionTitle"
        visible: section.title !== ""
        text: section.title
        textFormat: Text.PlainText
        font: TovrinFont.font(15, Font.DemiBold)
        color: TovrinColor.text
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        Layout.bottomMargin: section.hasDetail ? 2 : 4
        Accessible.role: Accessible.Heading
        Accessible.name: section.title
    }
    Text {
        objectName: "sectionDetail"
        visible: section.hasDetail
        text: section.detail
        textFormat: Text.PlainText
        font: TovrinFont.font(12.5)
        color: TovrinColor.secondaryText
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        Layout.bottomMargin: 6
        Accessible.role: Accessible.StaticText
        Accessible.name: section.detail
    }
    ColumnLayout {
        id: body
        spacing: 0
        Layout.fillWidth: true
    }
}
