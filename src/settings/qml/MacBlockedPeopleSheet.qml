pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design
import Tovrin.Settings

// The people the user blocked in discussions, each with "Unblock". The list loads each time
// the sheet opens; a person goes once the server confirms. A failure replaces the list with
// its sentence until the sheet is opened again.
Popup {
    id: sheet
    objectName: "blockedPeopleSheet"
    required property AccountBlockedPeopleViewModel model
    signal closeRequested()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    width: 480
    height: 360
    padding: 0
    background: MacSheetBackground {}

    onOpened: sheet.model.appear()

    // A child of the popup's own content item, filling it.
    MacSheet {
        anchors.fill: parent
        title: "Blocked people"
        Accessible.role: Accessible.Dialog
        Accessible.name: "Blocked people"
        closeTitle: "Done"
        onClose: sheet.closeRequested()

        Item {
            anchors.fill: parent

            MacEmptyText {
                objectName: "blockedMessage"
                anchors.fill: parent
                anchors.margins: 24
                visible: sheet.model.messageLine !== ""
                text: sheet.model.messageLine
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            AccountSpinner {
                objectName: "blockedSpinner"
                anchors.centerIn: parent
                width: 16
                height: 16
                visible: !sheet.model.loaded && sheet.model.status === ""
                color: TovrinColor.secondaryText
            }
            ScrollView {
                id: scroll
                anchors.fill: parent
                visible: sheet.model.loaded && sheet.model.messageLine === ""
                ScrollBar.vertical.policy: ScrollBar.AsNeeded
                contentWidth: availableWidth

                Column {
                    width: scroll.availableWidth - 48
                    x: 24
                    spacing: 0

                    Repeater {
                        model: sheet.model.people
                        delegate: ColumnLayout {
                            id: person
                            required property int index
                            required property string userId
                            required property string name
                            spacing: 0
                            width: parent.width

                            SettingsDivider { visible: person.index > 0 }
                            SettingsRow {
                                title: person.name
                                MacButtonStyle {
                                    objectName: "unblock-" + person.userId
                                    kind: "secondary"
                                    text: "Unblock"
                                    Accessible.name: "Unblock " + person.name
                                    onClicked: sheet.model.startUnblock(person.userId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
