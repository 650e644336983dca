pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// The members of one project or class: an admin's add-member form, the status line, the
// roster with each manageable member's menu, and the leave button. The rules and the
// operations live in the model; this view lays them out and confirms removals and leaving.
ColumnLayout {
    id: root
    required property ProjectMembersViewModel model
    spacing: 12

    // The add-member form, for admins.
    RowLayout {
        objectName: "memberInviteRow"
        visible: root.model.showsInvite
        Layout.fillWidth: true
        spacing: 8
        MacTextField {
            objectName: "memberEmailField"
            Layout.fillWidth: true
            prompt: "Email"
            enabled: !root.model.isFull
            opacity: enabled ? 1 : 0.5
            text: root.model.inviteEmail
            onTextChanged: if (root.model.inviteEmail !== text) root.model.inviteEmail = text
            Accessible.name: "Member email"
            Keys.onReturnPressed: if (root.model.canSendInvite) root.model.invite()
            Keys.onEnterPressed: if (root.model.canSendInvite) root.model.invite()
        }
        MacTextField {
            objectName: "memberNameField"
            Layout.preferredWidth: 140
            prompt: "Name"
            text: root.model.inviteName
            onTextChanged: if (root.model.inviteName !== text) root.model.inviteName = text
            Accessible.name: "Member name"
            Keys.onReturnPressed: if (root.model.canSendInvite) root.model.invite()
            Keys.onEnterPressed: if (root.model.canSendInvite) root.model.invite()
        }
        MacButtonStyle {
            objectName: "memberInviteButton"
            kind: "primary"
            text: root.model.isInvitingMember ? "Inviting\u2026" : "Invite"
            enabled: root.model.canSendInvite
            opacity: enabled ? 1 : 0.5
            Accessible.name: "Add project member"
            onClicked: root.model.invite()
        }
    }
    Text {
        objectName: "memberLimitLine"
        visible: root.model.showsInvite && root.model.isClass
        text: "4 people at most"
        textFormat: Text.PlainText
        font: MacType.detail
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Text {
        objectName: "memberStatus"
        visible: root.model.status !== ""
        Layout.fillWidth: true
        text: root.model.status
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: MacType.detail
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Column {
        Layout.fillWidth: true
        spacing: 1
        Text {
            objectName: "noMembers"
            visible: root.model.members.count === 0 // qmllint disable
            topPadding: 8
            bottomPadding: 8
            text: "No members yet"
            textFormat: Text.PlainText
            font: MacType.body
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Repeater {
            model: root.model.members
            delegate: Item {
                id: memberRow
                required property string memberId
                required property string name
                required property string initials
                required property string detail
                required property bool canManage
                required property string roleAction
                objectName: "memberRow-" + memberId
                width: parent.width
                implicitHeight: Math.max(44, rowLayout.implicitHeight + 8)
                HoverHandler { id: rowHover }
                ToolTip.visible: rowHover.hovered
                ToolTip.delay: 800
                ToolTip.text: memberRow.detail
                RowLayout {
                    id: rowLayout
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 10
                    Rectangle {
                        width: 28
                        height: 28
                        radius: 14
                        color: TovrinColor.softChip
                        Text {
                            anchors.centerIn: parent
                            text: memberRow.initials
                            textFormat: Text.PlainText
                            font: TovrinFont.font(11, Font.DemiBold)
                            color: TovrinColor.text
                        }
                    }
                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        Text {
                            Layout.fillWidth: true
                            text: memberRow.name
                            textFormat: Text.PlainText
                            font: MacType.body
                            color: TovrinColor.text
                            elide: Text.ElideRight
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Text {
                            Layout.fillWidth: true
                            text: memberRow.detail
                            textFormat: Text.PlainText
                            font: MacType.detail
                            color: TovrinColor.secondaryText
                            elide: Text.ElideMiddle
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                    Item {
                        visible: memberRow.canManage
                        implicitWidth: 28
                        implicitHeight: 28
                        TovrinIcon {
                            anchors.centerIn: parent
                            name: "ellipsis"
                            width: 14
                            height: 14
                            color: TovrinColor.secondaryText
                        }
                        MacMenuTrigger {
                            objectName: "manageMember-" + memberRow.memberId
                            anchors.fill: parent
                            label: "Manage " + memberRow.name
                            items: function () {
                                return [{ title: memberRow.roleAction,
                                          action: function () { root.model.changeRoleOf(memberRow.memberId) } },
                                        null,
                                        { title: "Remove from project",
                                          action: function () { root.model.requestRemove(memberRow.memberId) } }]
                            }
                        }
                    }
                }
            }
        }
    }

    RowLayout {
        visible: root.model.canLeave
        Layout.fillWidth: true
        Layout.topMargin: 4
        Item { Layout.fillWidth: true }
        MacButtonStyle {
            objectName: "project-leave"
            kind: "destructive"
            text: root.model.isLeaving ? "Leaving\u2026" : "Leave " + root.model.kindWord
            enabled: !root.model.isLeaving
            onClicked: root.model.showLeaveConfirm = true
        }
    }

    ProjectConfirmDialog {
        objectName: "leaveConfirm"
        visible: root.model.showLeaveConfirm
        title: "Leave " + root.model.kindWord + "?"
        confirmTitle: "Leave " + root.model.kindWord
        message: "You lose access to this " + root.model.kindWord + " and its " + root.model.contentWord
                 + ", files and chat. Its admins can invite you again."
        onConfirmed: root.model.confirmLeave()
        onDismissed: root.model.showLeaveConfirm = false
    }
    ProjectConfirmDialog {
        id: removeConfirm
        objectName: "removeConfirm"
        property bool chosen: false
        visible: root.model.hasPendingRemove
        title: "Remove member?"
        confirmTitle: "Remove " + root.model.pendingRemoveName
        message: root.model.pendingRemoveName + " loses access to this " + root.model.kindWord + " and its "
                 + root.model.contentWord + "."
        onConfirmed: removeConfirm.chosen = true
        onDismissed: {
            const confirmed = removeConfirm.chosen
            removeConfirm.chosen = false
            if (root.model.hasPendingRemove)
                root.model.closeRemove(confirmed)
        }
    }
}
