import QtQuick
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// A figure of a slide: the whole page as a thumbnail (with its caption), or a region the server
// crops from it.
ColumnLayout {
    id: root
    required property LectureNotesModel notes
    // {document, page, caption, hasBox, box, accessibleLabel}
    required property var piece

    spacing: 6
    Accessible.role: Accessible.Graphic
    Accessible.name: piece.accessibleLabel

    Item {
        id: area
        readonly property real maxWidth: root.piece.hasBox ? root.width : Math.min(root.width, 220)
        readonly property real aspect: image.ready ? image.imageSize.width / Math.max(1, image.imageSize.height) : 1
        // Fitted inside the width cap and 160 points of height, padding included.
        readonly property real shownWidth: image.ready ? Math.min(maxWidth, (160 - 12) * aspect + 12) : 140
        Layout.preferredWidth: shownWidth
        Layout.preferredHeight: image.ready ? (shownWidth - 12) / aspect + 12 : 96

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: TovrinColor.pictureCard
            border.width: image.ready ? 1 : 0
            border.color: TovrinColor.border
        }
        TovrinIcon {
            anchors.centerIn: parent
            visible: !image.ready
            width: 22
            height: 22
            name: "photo"
            color: TovrinColor.secondaryText
        }
        LecturePageImage {
            id: image
            objectName: "lectureSlideFigureImage"
            anchors.fill: parent
            anchors.margins: 6
            visible: ready
            model: root.notes.resources
            document: root.piece.document
            page: root.piece.page // qmllint disable type
            thumbnail: !root.piece.hasBox
            box: root.piece.box
        }
    }
    Text {
        Layout.fillWidth: true
        visible: text.length > 0
        text: root.piece.caption
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: TovrinFont.font(13)
        color: TovrinColor.secondaryText
    }
}
