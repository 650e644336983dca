pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Chat

// A project image stored on the backend: a square thumbnail (thumbnailSide > 0) or a
// full-width preview. A spinner while it loads, the photo symbol when none could be had.
Item {
    id: root

    required property string path
    required property string name
    // 0: the full-width preview.
    property real thumbnailSide: 0
    property AccountSession account: null

    readonly property bool isThumbnail: thumbnailSide > 0
    readonly property bool hasImage: picture.hasImage
    readonly property bool failed: picture.failed

    implicitWidth: isThumbnail ? thumbnailSide : 320
    implicitHeight: isThumbnail ? thumbnailSide
                  : (picture.hasImage && picture.imageSize.width > 0
                     ? Math.min(picture.imageSize.height, width * picture.imageSize.height / picture.imageSize.width)
                     : 180)

    Accessible.role: Accessible.Graphic
    Accessible.name: root.name

    Rectangle {
        anchors.fill: parent
        visible: !picture.hasImage
        radius: root.isThumbnail ? 8 : 12
        color: TovrinColor.border
        opacity: 0.35
    }

    ChatAttachmentImage {
        id: picture
        objectName: "projectFileImagePicture"
        anchors.fill: parent
        radius: root.isThumbnail ? 8 : 12
        fit: !root.isThumbnail
        account: root.account
        // A new path is a new request; the old picture stays until it ends.
        attachment: ({ id: root.path, name: root.name, kind: "image/jpeg", storagePath: root.path })
    }

    TovrinIcon {
        objectName: "projectFileImageFailed"
        anchors.centerIn: parent
        width: root.isThumbnail ? Math.min(16, root.thumbnailSide * 0.6) : 28
        height: width
        visible: !picture.hasImage && picture.failed
        name: "photo"
        color: TovrinColor.secondaryText
    }

    TovrinSpinner {
        anchors.centerIn: parent
        width: root.isThumbnail ? Math.min(20, root.thumbnailSide * 0.75) : 28
        height: width
        padding: 0
        visible: running
        running: !picture.hasImage && !picture.failed
    }
}
