import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Sessions

// The "Deadlines" card of a meeting: stored deadline tasks, or the record's deadline texts until
// one is stored; the owner ticks them; anyone adds one through the add sheet.
ColumnLayout {
    id: card
    objectName: "deadlinesChecklistCard"

    property string sessionId
    property string sessionTitle
    property string sessionDate
    property var rows: []
    property bool canComplete: false
    property ProjectCloudStore projectStore
    property AccountSession account

    readonly property DeadlinesChecklistModel model: DeadlinesChecklistModel {
        projectStore: card.projectStore
        account: card.account
        sessionId: card.sessionId
        sessionTitle: card.sessionTitle
        sessionDate: card.sessionDate
        rows: card.rows
        canComplete: card.canComplete
    }

    spacing: 14
    Component.onCompleted: card.model.appear()

    RowLayout {
        Layout.fillWidth: true
        Text {
            text: "Deadlines"
            textFormat: Text.PlainText
            font: TovrinFont.font(17, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item { Layout.fillWidth: true }
        AbstractButton {
            id: addButton
            objectName: "addDeadlineButton"
            implicitWidth: 44
            implicitHeight: 44
            Accessible.role: Accessible.Button
            Accessible.name: "Add deadline"
            Accessible.onPressAction: card.model.beginAdd()
            onClicked: card.model.beginAdd()
            contentItem: Item {
                TovrinIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: "plus"
                    color: TovrinColor.text
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        Text {
            objectName: "noDeadlines"
            visible: card.model.items.length === 0
            Layout.fillWidth: true
            text: "No deadlines saved yet."
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.Normal)
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Column {
            Layout.fillWidth: true
            Repeater {
                model: card.model.items
                delegate: ColumnLayout {
                    id: entry
                    required property var modelData
                    required property int index
                    width: parent.width
                    spacing: 0
                    DeadlineChecklistRow {
                        objectName: "deadlineRow"
                        Layout.fillWidth: true
                        title: entry.modelData.title
                        dueLabel: entry.modelData.dueLabel
                        isCompleted: entry.modelData.completed
                        canToggle: card.canComplete // qmllint disable unqualified
                        enabled: !entry.modelData.toggling
                        onToggle: card.model.toggleItem(entry.modelData.id) // qmllint disable unqualified
                    }
                    Rectangle {
                        visible: entry.index < card.model.items.length - 1 // qmllint disable unqualified
                        Layout.fillWidth: true
                        Layout.leftMargin: 52
                        implicitHeight: 1
                        color: Qt.alpha(TovrinColor.separator, 0.45)
                    }
                }
            }
        }
    }

    Text {
        objectName: "deadlineMessage"
        visible: card.model.message.length > 0
        Layout.fillWidth: true
        text: card.model.message
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: TovrinFont.font(12.5, Font.Medium)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Popup {
        objectName: "addDeadlinePopup"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        width: 440
        height: 430
        visible: card.model.showingAddDeadline
        closePolicy: Popup.CloseOnEscape
        onClosed: card.model.cancelAdd()
        // The sheet is loaded when shown, bound to the draft; its edits come back to the model.
        Loader {
            id: sheetLoader
            anchors.fill: parent
            active: card.model.showingAddDeadline
            onLoaded: {
                const sheet = sheetLoader.item
                sheet.text = Qt.binding(() => card.model.draftDeadline)
                sheet.dueDate = Qt.binding(() => card.model.draftDueDate)
                sheet.includesTime = Qt.binding(() => card.model.draftIncludesTime)
                sheet.textEdited.connect(text => card.model.draftDeadline = text)
                sheet.dueDateEdited.connect(dueDate => card.model.draftDueDate = dueDate)
                sheet.includesTimeEdited.connect(includesTime => card.model.draftIncludesTime = includesTime)
                sheet.cancel.connect(() => card.model.cancelAdd())
                sheet.add.connect(() => card.model.add())
            }
            Component.onCompleted: sheetLoader.setSource("qrc:/Tovrin/Sessions/DeadlineAddSheet.qml",
                                                         { title: "Add deadline", placeholder: "Action item", addLabel: "Add" })
        }
    }
}
