pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovrin.Account
import Tovrin.Design
import Tovrin.Settings

// What the voice tutor remembers: a row with the summary and "Clear", the remembered values
// under it, and the confirmation before wiping them.
ColumnLayout {
    id: rows
    objectName: "tutorMemoryRows"
    required property MacTutorMemoryRowsModel model

    spacing: 0
    Layout.fillWidth: true

    Component.onCompleted: rows.model.appear()

    SettingsRow {
        title: "What the tutor remembers"
        detail: rows.model.detail
        detailColor: rows.model.detailIsError ? TovrinColor.systemRed : TovrinColor.secondaryText

        AccountSpinner {
            objectName: "tutorMemorySpinner"
            visible: rows.model.isLoading || rows.model.isClearing
            color: TovrinColor.secondaryText
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        MacButtonStyle {
            objectName: "tutorMemoryClear"
            kind: "destructive"
            text: "Clear"
            enabled: rows.model.canClear
            onClicked: rows.openConfirm()
        }
    }

    Column {
        objectName: "tutorMemoryLines"
        visible: !rows.model.isEmpty
        // Each line keeps 3 above and below it.
        spacing: 6
        topPadding: 3
        bottomPadding: 3
        Layout.fillWidth: true
        Layout.bottomMargin: 8

        Repeater {
            model: rows.model.lines
            delegate: RowLayout {
                id: line
                required property var modelData
                spacing: 20
                width: parent.width

                Text {
                    text: line.modelData.label
                    textFormat: Text.PlainText
                    font: TovrinFont.font(12.5)
                    color: TovrinColor.secondaryText
                    Layout.preferredWidth: 130
                    Layout.alignment: Qt.AlignTop
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                TextEdit {
                    text: line.modelData.value
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    font: TovrinFont.font(12.5)
                    color: TovrinColor.text
                    selectedTextColor: TovrinColor.onPrimaryAction
                    selectionColor: TovrinColor.primaryAction
                    wrapMode: TextEdit.Wrap
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }

    // Made the first time it opens, and kept.
    property T.Popup confirm: null
    function openConfirm() {
        if (rows.confirm === null)
            rows.confirm = confirmDialog.createObject(rows) as T.Popup
        rows.confirm.open()
    }
    Component {
        id: confirmDialog
        SettingsConfirmDialog {
            objectName: "tutorMemoryConfirm"
            title: "Clear tutor memory?"
            message: "The tutor will no longer remember your name, level or the topics you found hard."
            actionTitle: "Clear"
            onConfirmed: rows.model.startClear()
        }
    }
}
