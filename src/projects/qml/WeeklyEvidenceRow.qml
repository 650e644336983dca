import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A row of a week whose whole rectangle takes the tap: its own content, a spacer, an optional
// detail and the evidence column. With quotes behind it, it is a button that shows them.
Item {
    id: root
    default property alias content: contentRow.data
    required property var source
    property bool hasRefs: false
    property bool multiMeeting: false
    property color faint: TovrinColor.secondaryText
    property real verticalPadding: 7
    property string label
    property string detail
    signal activated()

    implicitHeight: row.implicitHeight + 2 * root.verticalPadding
    Layout.fillWidth: true
    Accessible.role: root.hasRefs ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.detail === "" ? root.label : root.label + ", " + root.detail
    Accessible.description: root.hasRefs ? "Shows the quote from the meeting" : ""
    Accessible.onPressAction: root.activated()

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        RowLayout {
            id: contentRow
            spacing: 10
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
        Text {
            visible: root.detail !== ""
            text: root.detail
            textFormat: Text.PlainText
            font: TovrinFont.font(12)
            color: root.faint
            maximumLineCount: 1
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 2
        }
        WeeklyEvidenceColumn {
            source: root.source
            faint: root.faint
            multiMeeting: root.multiMeeting
            Layout.alignment: Qt.AlignTop
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: root.hasRefs ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.activated()
    }
}
