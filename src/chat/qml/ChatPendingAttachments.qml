pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Chat

// The files picked for the next question, above the composer. Clicking one asks to remove it;
// the owner removes it and hands the new list back.
SidewaysRow {
    id: root

    // ChatAttachment maps, in the order shown.
    property var attachments: []
    property AccountSession account: null

    // The attachment (its map) the user clicked.
    signal remove(var attachment)

    implicitHeight: pendingRow.implicitHeight
    implicitWidth: pendingRow.implicitWidth
    contentWidth: pendingRow.implicitWidth

    Row {
        id: pendingRow
        leftPadding: 22
        rightPadding: 22
        spacing: 8

        Repeater {
            model: root.attachments
            delegate: AbstractButton {
                id: chip
                required property var modelData
                readonly property bool image: modelData.isImage === true

                anchors.verticalCenter: parent?.verticalCenter
                objectName: "pendingAttachment"
                padding: 0
                topPadding: 5
                bottomPadding: 5
                rightPadding: 8
                leftPadding: image ? 5 : 10
                focusPolicy: Qt.TabFocus
                opacity: down ? 0.72 : 1

                Accessible.role: Accessible.Button
                Accessible.name: "Remove " + (modelData.name ?? "")
                Accessible.onPressAction: chip.clicked()
                onClicked: root.remove(chip.modelData)

                background: Rectangle {
                    radius: 12
                    color: TovrinColor.cardRaised
                    border.width: 0.8
                    border.color: TovrinColor.attachmentCardBorder
                }

                contentItem: Row {
                    spacing: 6

                    ChatAttachmentPhoto {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: chip.image
                        attachment: chip.modelData
                        side: 30
                        account: root.account
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 160)
                        text: chip.modelData.name ?? ""
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                        font: TovrinFont.font(12)
                        color: TovrinColor.text
                    }
                    TovrinIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 12
                        height: 12
                        name: "xmark.circle.fill"
                        color: TovrinColor.secondaryText
                    }
                }
            }
        }
    }
}
