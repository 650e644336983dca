pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design
import Tovrin.Chat

// The files of a sent question under its text: a row of 120-pixel thumbnails for the images,
// then one line with the other files' names.
Column {
    id: root

    // ChatAttachment maps, in the order sent.
    property var attachments: []
    property AccountSession account: null

    readonly property var images: (root.attachments ?? []).filter(a => a.isImage === true)
    readonly property var files: (root.attachments ?? []).filter(a => a.isImage !== true)

    spacing: 8

    SidewaysRow {
        objectName: "messageAttachmentImages"
        visible: root.images.length > 0
        width: Math.min(imageRow.implicitWidth, root.width > 0 ? root.width : imageRow.implicitWidth)
        height: imageRow.implicitHeight
        contentWidth: imageRow.implicitWidth

        Row {
            id: imageRow
            spacing: 8

            Repeater {
                model: root.images
                delegate: ChatAttachmentPhoto {
                    required property var modelData
                    anchors.verticalCenter: parent?.verticalCenter
                    attachment: modelData
                    side: 120
                    account: root.account
                }
            }
        }
    }

    Text {
        objectName: "messageAttachmentNames"
        visible: root.files.length > 0
        width: root.width > 0 ? root.width : implicitWidth
        text: root.files.map(a => a.name).join(", ")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: TovrinFont.font(12, Font.Medium)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
