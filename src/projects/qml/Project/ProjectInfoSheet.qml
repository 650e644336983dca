pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects
import Tovrin.Account

// The project's key figures, its content language (a menu for administrators) and when it
// last changed; an administrator's footer starts the deletion.
MacSheet {
    id: sheet
    required property ProjectInfoSheetModel model
    signal deleteRequested()

    title: sheet.model.title
    closeTitle: "Done"
    implicitWidth: 420
    implicitHeight: sheet.model.sheetHeight
    Accessible.role: Accessible.Dialog
    Accessible.name: sheet.model.title

    ColumnLayout {
        id: rows
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 0
        Column {
            Layout.fillWidth: true
            Repeater {
                model: sheet.model.rows
                delegate: ColumnLayout {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property bool isLanguage: modelData.icon === "globe"
                    width: parent.width
                    spacing: 0
                    ProjectInfoDivider {
                        visible: entry.index > 0
                        Layout.fillWidth: true
                        Layout.leftMargin: 30
                    }
                    ProjectInfoRow {
                        id: rowButton
                        Layout.fillWidth: true
                        symbol: entry.modelData.icon
                        title: entry.modelData.title
                        // A picked language shows at once; the rows stay as they are, so the open
                        // menu is not rebuilt under the pointer.
                        value: entry.isLanguage ? sheet.model.languageLabel : entry.modelData.value
                        showsChevron: entry.modelData.chevron
                        enabled: entry.isLanguage && sheet.model.choosesLanguage
                        Accessible.role: enabled ? Accessible.Button : Accessible.StaticText
                        Accessible.name: entry.isLanguage && sheet.model.choosesLanguage
                                         ? "Content language, " + sheet.model.languageLabel
                                         : entry.modelData.title + ", " + entry.modelData.value
                        Accessible.onPressAction: rowButton.clicked()
                        onClicked: sheet.model.tapLanguage()
                        Popup {
                            objectName: entry.isLanguage ? "languagePopover" : ""
                            visible: entry.isLanguage && sheet.model.showLanguage
                            x: rowButton.width * 0.82 - width / 2
                            y: rowButton.height
                            // Kept inside the window: the list is taller than the room below the row.
                            margins: 8
                            padding: 0
                            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                            onClosed: sheet.model.showLanguage = false
                            background: Rectangle {
                                radius: 10
                                color: TovrinColor.background
                                border.color: TovrinColor.border
                                border.width: 0.5
                            }
                            contentItem: MacContentLanguageMenu {
                                current: sheet.model.language
                                onPicked: function (code) { sheet.model.pickLanguage(code) }
                            }
                        }
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }
    }

    // An administrator's footer: the delete entry at the leading edge. The sheet is made anew
    // each time it opens, so the right is read once.
    Component {
        id: deleteEntry
        MacButtonStyle {
            id: deleteButton
            objectName: "project-delete"
            kind: "destructive"
            text: sheet.model.deleteTitle
            Accessible.name: sheet.model.deleteTitle
            onClicked: sheet.deleteRequested()
            contentItem: Row {
                spacing: 6
                TovrinIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "trash"
                    width: 13
                    height: 13
                    color: TovrinColor.systemRed
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: deleteButton.text
                    textFormat: Text.PlainText
                    font: deleteButton.font
                    color: TovrinColor.systemRed
                }
            }
        }
    }
    Component {
        id: footerSpace
        Item { Layout.fillWidth: true }
    }
    Component.onCompleted: {
        if (sheet.model.canDelete) {
            sheet.footer.push(deleteEntry.createObject(sheet)) // qmllint disable
            sheet.footer.push(footerSpace.createObject(sheet))
        }
    }
}
