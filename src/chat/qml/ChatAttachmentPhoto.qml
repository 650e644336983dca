pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Chat

// A square thumbnail of one image attachment: the picture once the store has it, the photo
// symbol when there is none to be had, a spinner meanwhile.
Item {
    id: root

    // The attachment as ChatAttachment's map form ("id", "name", "imageDataURL", ...).
    property var attachment: ({})
    property real side: 30
    // The account whose token fetches stored pictures; none shows inline pictures only.
    property AccountSession account: null

    readonly property bool hasImage: picture.hasImage
    readonly property bool failed: picture.failed
    readonly property real cornerRadius: side > 60 ? 12 : 8

    implicitWidth: side
    implicitHeight: side
    width: side
    height: side

    Accessible.role: Accessible.Graphic
    Accessible.name: root.attachment.name ?? ""

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: TovrinColor.border
        opacity: 0.35
    }

    ChatAttachmentImage {
        id: picture
        objectName: "chatAttachmentImage"
        anchors.fill: parent
        radius: root.cornerRadius
        attachment: root.attachment
        account: root.account
    }

    TovrinIcon {
        anchors.centerIn: parent
        width: Math.min(20, root.side * 0.6)
        height: width
        visible: !picture.hasImage && picture.failed
        name: "photo"
        color: TovrinColor.secondaryText
    }

    TovrinSpinner {
        anchors.centerIn: parent
        width: Math.min(24, root.side * 0.7)
        height: width
        padding: 0
        visible: running
        running: !picture.hasImage && !picture.failed
    }
}
