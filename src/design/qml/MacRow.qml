import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A selectable list row: leading view, title and optional detail, trailing view.
// `detail` left undefined means no detail line; an empty detail still makes the taller row.
AbstractButton {
    id: row
    property string title
    property var detail: undefined
    property bool isSelected: false
    property alias leading: leadingSlot.data
    property alias trailing: trailingSlot.data
    readonly property bool hasDetail: detail !== undefined && detail !== null
    readonly property bool isHovered: hovered

    hoverEnabled: true
    leftPadding: 10
    rightPadding: 10
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(hasDetail ? 40 : 32, implicitContentHeight)
    focusPolicy: Qt.TabFocus
    FocusRing { target: row; radius: 8 }

    ToolTip.visible: hovered && title.length > 0
    ToolTip.delay: 800
    ToolTip.text: title

    background: Rectangle {
        radius: 8
        readonly property color chip: TovrinColor.softChip
        color: row.isSelected ? chip
             : (row.hovered && row.enabled) ? TovrinColor.softChipHover
             : "transparent"
    }

    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 10
        Item {
            id: leadingSlot
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: row.title
                textFormat: Text.PlainText
                font: MacType.body
                color: TovrinColor.text
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                visible: row.hasDetail && String(row.detail).length > 0
                text: row.hasDetail ? String(row.detail) : ""
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Item {
            id: trailingSlot
            visible: children.length > 0
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
