import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// One row of a grouped card: symbol, title with an optional detail line, an optional count
// pill and a chevron (a small spinner while loading). The whole row reacts.
AbstractButton {
    id: row
    property string systemName
    property string title
    property string detail: ""
    property string count: ""
    property bool isLoading: false
    property string accessibilityName: ""
    property string accessibilityHint: ""
    // The card's corner this row lies in (Qt.AlignTop, Qt.AlignBottom, or 0 for none): its hover
    // keeps the card's rounding there instead of a square corner past the outline.
    property int cardCorner: 0

    readonly property color pill: TovrinColor.dark ? TovrinColor.softChip : TovrinColor.backgroundWarm
    readonly property color hover: TovrinColor.dark ? TovrinColor.cardRaised : TovrinColor.background

    implicitHeight: Math.max(44, texts.implicitHeight + 20)
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    FocusRing { target: row; radius: 0 }
    opacity: !enabled ? 0.42 : 1

    Accessible.role: Accessible.Button
    Accessible.name: accessibilityName !== "" ? accessibilityName : title
    Accessible.description: accessibilityHint
    Accessible.onPressAction: row.clicked()

    // The hover's fill is made the first time the row is hovered, and then kept: a row the
    // pointer never reaches carries none.
    onHoveredChanged: if (row.hovered && row.background === null) row.background = hoverFill.createObject(row) as Item
    // qmllint disable unqualified
    Component {
        id: hoverFill
        Item {
            objectName: "rowBackground"
            visible: row.hovered
            Rectangle {
                anchors.fill: parent
                radius: row.cardCorner !== 0 ? 14 : 0
                color: row.hover
            }
            // Squares off the side that meets the next row.
            Rectangle {
                visible: row.cardCorner !== 0
                width: parent.width
                height: parent.height / 2
                y: row.cardCorner === Qt.AlignTop ? parent.height / 2 : 0
                color: row.hover
            }
        }
    }
    // qmllint enable unqualified
    // The parts are plain children, where a content item would lie (no padding): a control's
    // content item is made apart from the rest, at a cost of its own.
    Item {
        id: symbol
        x: 14
        width: 18
        height: 18
        anchors.verticalCenter: parent.verticalCenter
        TovrinIcon {
            anchors.centerIn: parent
            width: 17
            height: 17
            name: row.systemName
            color: TovrinColor.text
        }
    }
    Column {
        id: texts
        anchors.left: symbol.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "rowTitle"
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            font: TovrinFont.font(14.5)
            color: TovrinColor.text
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        // Made while there is a detail to show.
        Loader {
            width: parent.width
            active: row.detail !== ""
            visible: active
            sourceComponent: Text {
                objectName: "rowDetail"
                text: row.detail // qmllint disable unqualified
                textFormat: Text.PlainText
                font: TovrinFont.font(12)
                color: TovrinColor.secondaryText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        // Made while there is a count to show.
        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: row.count !== ""
            visible: active
            sourceComponent: Rectangle {
                objectName: "countPill"
                width: Math.max(24, countText.implicitWidth + 16)
                height: 20
                radius: 10
                color: row.pill // qmllint disable unqualified
                Text {
                    id: countText
                    objectName: "countText"
                    anchors.centerIn: parent
                    text: row.count // qmllint disable unqualified
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: TovrinColor.text
                    opacity: 0.72
                }
            }
        }
        Item {
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter
            // Made only while the row loads, as the sidebar's rows make their marks.
            Loader {
                active: row.isLoading
                anchors.centerIn: parent
                sourceComponent: TovrinSpinner {
                    objectName: "rowSpinner"
                    width: 16
                    height: 16
                    padding: 0
                    running: true
                    palette.dark: TovrinColor.secondaryText
                }
            }
            TovrinIcon {
                anchors.fill: parent
                visible: !row.isLoading
                name: "chevron.right"
                color: TovrinColor.secondaryText
            }
        }
    }
}
