import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// The projects search field: typing filters at once; the clear button shows while it holds text.
Rectangle {
    id: bar
    objectName: "projectsSearchBar"
    property alias text: field.text
    readonly property alias typing: field.activeFocus

    function focusField() { field.forceActiveFocus() }

    implicitHeight: Math.max(46, row.implicitHeight)
    radius: 14
    color: TovrinColor.cardRaised

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: field.text.length > 0 ? 0 : 14
        spacing: 10

        TovrinIcon {
            name: "magnifyingglass"
            color: TovrinColor.secondaryText
            Layout.preferredWidth: 17
            Layout.preferredHeight: 17
        }
        TextField {
            id: field
            objectName: "projectsSearchField"
            Layout.fillWidth: true
            placeholderText: "Search projects"
            placeholderTextColor: TovrinColor.secondaryText
            color: TovrinColor.text
            font: TovrinFont.font(17, Font.Normal)
            inputMethodHints: Qt.ImhNoPredictiveText
            background: null
            padding: 0
            selectByMouse: true
            Accessible.role: Accessible.EditableText
            Accessible.name: placeholderText
            TextLengthGuard { target: field; limit: searchLimit }
        }
        SearchShortcut { target: field }
        AbstractButton {
            objectName: "projectsSearchClear"
            visible: field.text.length > 0
            implicitWidth: 44
            implicitHeight: 44
            padding: 0
            focusPolicy: Qt.NoFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Clear search"
            Accessible.onPressAction: field.clear()
            contentItem: Item {
                TovrinIcon {
                    anchors.centerIn: parent
                    width: 17
                    height: 17
                    name: "xmark.circle.fill"
                    color: TovrinColor.secondaryText
                }
            }
            // clear() keeps the field's binding to the search text.
            onClicked: field.clear()
        }
    }
}
