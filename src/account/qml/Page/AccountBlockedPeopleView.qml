import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// People blocked in discussion threads; loads each time it is shown, each can be unblocked.
AccountDetailPage {
    id: page
    required property AccountBlockedPeopleViewModel model

    title: "Blocked people"

    Component.onCompleted: page.model.appear()

    Text {
        objectName: "blockedMessage"
        visible: page.model.messageLine !== ""
        text: page.model.messageLine
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: TovrinFont.font(page.model.status !== "" ? 14 : 15)
        color: TovrinColor.secondaryText
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        visible: people.count > 0
        radius: 18
        color: TovrinColor.card
        clip: true
        implicitHeight: list.implicitHeight
        Layout.fillWidth: true

        Column {
            id: list
            width: parent.width
            spacing: 0
            Repeater {
                id: people
                model: page.model.people
                delegate: ColumnLayout {
                    id: person
                    required property string userId
                    required property string name
                    required property int index
                    spacing: 0
                    width: parent.width
                    AccountSettingsDivider { visible: person.index > 0 }
                    RowLayout {
                        spacing: 0
                        Layout.fillWidth: true
                        AccountSettingsRow {
                            icon: "person.crop.circle.badge.xmark"
                            title: person.name
                            Layout.fillWidth: true
                        }
                        AbstractButton {
                            objectName: "unblockButton"
                            text: "Unblock"
                            rightPadding: 16
                            Layout.fillHeight: true
                            Accessible.role: Accessible.Button
                            Accessible.name: "Unblock " + person.name
                            onClicked: page.model.startUnblock(person.userId) // qmllint disable unqualified
                            opacity: down ? 0.6 : 1
                            contentItem: Text {
                                text: "Unblock"
                                textFormat: Text.PlainText
                                font: TovrinFont.font(15, Font.DemiBold)
                                color: TovrinColor.text
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }
            }
        }
    }
}
