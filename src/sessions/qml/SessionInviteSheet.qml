pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// Shares a session by e-mail address and lists who has access. It shows the screen's state only
// and hands every request back: submit, remove one address, cancel.
MacSheet {
    id: sheet
    property string email
    property string message
    property bool isBusy: false
    // The most people with access; -1 for no limit.
    property int limit: -1
    property var people: []
    property bool peopleLoaded: false
    property string peopleError
    property string removingEmail
    signal submit()
    signal remove(string email)
    signal cancel()

    readonly property bool limitReached: limit >= 0 && people.length >= limit

    title: "Share"
    implicitWidth: 480
    implicitHeight: 420
    onClose: sheet.cancel()

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            x: 24
            y: 16
            width: parent.width - 48
            spacing: 12

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                MacTextField {
                    id: field
                    objectName: "inviteEmailField"
                    prompt: "Email"
                    text: sheet.email
                    enabled: !sheet.isBusy && !sheet.limitReached
                    onTextChanged: if (sheet.email !== text) sheet.email = text
                    Accessible.role: Accessible.EditableText
                    Accessible.name: "Email to share with"
                    Layout.fillWidth: true
                    Keys.onReturnPressed: if (!sheet.isBusy) sheet.submit()
                    Keys.onEnterPressed: if (!sheet.isBusy) sheet.submit()
                }
                MacButtonStyle {
                    objectName: "inviteShareButton"
                    kind: "primary"
                    text: sheet.isBusy ? "Sharing…" : "Share"
                    enabled: !sheet.isBusy && !sheet.limitReached && sheet.email.trim().length > 0
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    onClicked: sheet.submit()
                }
            }
            Text {
                objectName: "inviteLimitLine"
                visible: sheet.limit >= 0
                text: sheet.limit + " people at most"
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
            }
            Text {
                objectName: "inviteMessage"
                visible: sheet.message.length > 0
                text: sheet.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: MacType.detail
                color: TovrinColor.secondaryText
                Layout.fillWidth: true
            }
            Text {
                objectName: "invitePeopleError"
                visible: sheet.peopleError.length > 0
                text: sheet.peopleError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: MacType.detail
                color: TovrinColor.secondaryText
                Layout.fillWidth: true
            }
            Text {
                objectName: "inviteNobody"
                visible: sheet.peopleError.length === 0 && sheet.people.length === 0 && sheet.peopleLoaded
                text: "Not shared with anyone yet"
                textFormat: Text.PlainText
                font: MacType.body
                color: TovrinColor.secondaryText
                topPadding: 8
                bottomPadding: 8
            }
            Text {
                objectName: "invitePeopleHeading"
                visible: sheet.people.length > 0
                text: "People with access" + (sheet.limit >= 0 ? " \u00b7 " + sheet.people.length + " of " + sheet.limit : "")
                textFormat: Text.PlainText
                font: MacType.section
                color: TovrinColor.text
                topPadding: 4
            }
            Column {
                visible: sheet.people.length > 0
                spacing: 1
                Layout.fillWidth: true
                Repeater {
                    model: sheet.people
                    delegate: Item {
                        id: personRow
                        required property string modelData
                        width: parent ? parent.width : 0
                        height: 44
                        HoverHandler { id: rowHover }
                        ToolTip.visible: rowHover.hovered
                        ToolTip.delay: 600
                        ToolTip.text: personRow.modelData
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            spacing: 10
                            MacInitial { name: personRow.modelData; size: 28 }
                            Text {
                                text: personRow.modelData
                                textFormat: Text.PlainText
                                font: MacType.body
                                color: TovrinColor.text
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                Layout.fillWidth: true
                                Layout.rightMargin: 8
                            }
                            TovrinSpinner {
                                visible: sheet.removingEmail === personRow.modelData
                                running: visible
                                implicitWidth: 18
                                implicitHeight: 18
                            }
                            MacButtonStyle {
                                visible: sheet.removingEmail !== personRow.modelData
                                kind: "destructive"
                                compact: true
                                text: "Remove"
                                enabled: sheet.removingEmail.length === 0
                                Accessible.role: Accessible.Button
                                Accessible.name: "Stop sharing with " + personRow.modelData
                                onClicked: sheet.remove(personRow.modelData)
                            }
                        }
                    }
                }
            }
        }
    }
}
