import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// A recent session or project: its icon, title and when it was last opened.
AbstractButton {
    id: row
    property string kind: "session"
    property string title
    property string visitedText

    implicitHeight: 55
    padding: 0
    focusPolicy: Qt.TabFocus
    FocusRing { target: row; radius: 13 }
    opacity: down ? 0.72 : 1

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: "Visited " + visitedText
    Accessible.onPressAction: row.clicked()

    // The parts are plain children, where a content item would lie (no padding): a control's
    // content item is made apart from the rest, at a cost of its own.
    Rectangle {
        id: badge
        width: 34
        height: 34
        anchors.verticalCenter: parent.verticalCenter
        radius: 13
        color: row.kind === "project" ? TovrinColor.paleLime : TovrinColor.paleLavender
        border.width: 0.65
        border.color: TovrinColor.sheen
        TovrinIcon {
            anchors.centerIn: parent
            width: 19
            height: 19
            name: row.kind === "project" ? "brain" : "doc.text"
            color: TovrinColor.text
            opacity: 0.72
        }
    }
    Column {
        anchors.left: badge.right
        anchors.leftMargin: 16
        anchors.right: chevron.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            objectName: "todayRowTitle"
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            font: TovrinFont.font(15.8, Font.DemiBold)
            color: TovrinColor.text
            elide: Text.ElideRight
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
        }
        Text {
            objectName: "todayRowVisited"
            width: parent.width
            text: "Visited " + row.visitedText
            textFormat: Text.PlainText
            font: TovrinFont.font(13.1)
            color: TovrinColor.secondaryText
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    TovrinIcon {
        id: chevron
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        name: "chevron.right"
        color: TovrinColor.text
        opacity: 0.82
    }
}
