import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Classes

// A small clickable page image of a lecture's material with an optional badge over its corner;
// a click opens the page in the side panel's reader. Before the image arrives (or when the
// server has none) a placeholder in the shape of a slide stands in.
AbstractButton {
    id: control
    required property LectureNotesModel notes
    // {document, page, badge, available, label}
    required property var entry
    property bool showBadge: true

    implicitWidth: 150
    implicitHeight: area.height
    padding: 0
    focusPolicy: Qt.TabFocus
    Accessible.role: Accessible.Button
    Accessible.name: entry.label
    onClicked: notes.openSlide(entry.document, entry.page)

    contentItem: Item {}
    Item {
        anchors.fill: parent
        Item {
            id: area
            width: control.width
            height: image.ready ? width * image.imageSize.height / Math.max(1, image.imageSize.width)
                                : width * 3 / 4

            Rectangle {
                anchors.fill: parent
                visible: !image.ready
                radius: 6
                color: TovrinColor.softChip
                TovrinIcon {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    name: image.available ? "photo" : "doc.text"
                    color: TovrinColor.secondaryText
                }
            }
            LecturePageImage {
                id: image
                objectName: "lectureSlideImage"
                anchors.fill: parent
                visible: ready
                model: control.notes.resources
                document: control.entry.document
                page: control.entry.page // qmllint disable type
                thumbnail: true
            }
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: "transparent"
                border.width: 1
                border.color: TovrinColor.border
            }
            Rectangle {
                visible: control.showBadge && control.entry.badge.length > 0
                x: 8
                y: 8
                width: badgeText.implicitWidth + 16
                height: badgeText.implicitHeight + 8
                radius: height / 2
                color: TovrinColor.badgeScrim
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: control.entry.badge
                    textFormat: Text.PlainText
                    font: TovrinFont.font(11, Font.DemiBold)
                    color: TovrinColor.pictureCard
                }
            }
        }
    }
}
