import QtQuick
import Tovrin.Design
import Tovrin.Projects
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Delegates and inline components read the view's ids; Qt 6.4's linter cannot follow them.
// qmllint disable unqualified

// The summed-up answer of an ask: summary, changes, links, files, the next move and what is
// still open. Nothing shows while the ask has no answer. `model` may be given (the detail
// sheet's copy); otherwise the view follows the ask in the store.
ColumnLayout {
    id: view
    objectName: "askResultView"
    property ProjectAskResultModel model: own
    property alias context: own.context
    property alias projectId: own.projectId
    property alias askId: own.askId

    visible: view.model.hasResult
    spacing: 8

    ProjectAskResultModel {
        id: own
    }

    Text {
        objectName: "askResultSummary"
        text: view.model.summary
        textFormat: Text.PlainText
        font: MacType.body
        color: TovrinColor.text
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Column {
        visible: changeRows.count > 0
        spacing: 8
        Layout.fillWidth: true
        Repeater {
            id: changeRows
            model: view.model.changes
            delegate: RowLayout {
                required property string modelData
                spacing: 6
                width: parent.width
                Text {
                    text: "\u2022"
                    font: MacType.body
                    color: TovrinColor.text
                    Layout.alignment: Qt.AlignTop
                }
                Text {
                    text: parent.modelData
                    textFormat: Text.PlainText
                    font: MacType.body
                    color: TovrinColor.text
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }
    Column {
        visible: linkRows.count > 0
        spacing: 8
        Layout.fillWidth: true
        Repeater {
            id: linkRows
            model: view.model.links
            delegate: AbstractButton {
                id: link
                objectName: "askResultLink"
                required property string address
                required property string title
                width: parent.width
                Accessible.role: Accessible.Link
                Accessible.name: title
                Accessible.onPressAction: view.model.openLink(address)
                onClicked: view.model.openLink(address)
                background: null
                contentItem: Text {
                    text: link.title
                    textFormat: Text.PlainText
                    font: MacType.body
                    color: TovrinColor.limeDark
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }
    Column {
        visible: fileRows.count > 0
        spacing: 8
        Layout.fillWidth: true
        Repeater {
            id: fileRows
            model: view.model.files
            delegate: AbstractButton {
                id: file
                objectName: "askResultFile"
                required property string path
                required property string name
                required property string sizeLabel
                width: Math.min(implicitWidth, parent.width)
                enabled: view.model.opening.length === 0
                opacity: enabled ? 1 : 0.6
                Accessible.role: Accessible.Button
                Accessible.name: name
                Accessible.onPressAction: view.model.openFile(path)
                onClicked: view.model.openFile(path)
                background: null
                contentItem: RowLayout {
                    spacing: 6
                    TovrinIcon {
                        name: "doc.text"
                        color: TovrinColor.text
                        Layout.preferredWidth: 12
                        Layout.preferredHeight: 12
                    }
                    Text {
                        text: file.name
                        textFormat: Text.PlainText
                        font.family: MacType.body.family
                        font.pixelSize: MacType.body.pixelSize
                        font.underline: true
                        color: TovrinColor.text
                    }
                    Text {
                        visible: file.sizeLabel.length > 0
                        text: file.sizeLabel
                        textFormat: Text.PlainText
                        font: MacType.body
                        color: TovrinColor.secondaryText
                    }
                    TovrinSpinner {
                        visible: view.model.opening === file.path
                        running: visible
                        implicitWidth: 14
                        implicitHeight: 14
                    }
                }
            }
        }
    }
    Text {
        objectName: "askResultOpenError"
        visible: view.model.openError.length > 0
        text: view.model.openError
        textFormat: Text.PlainText
        font: MacType.detail
        color: TovrinColor.systemRed
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    Text {
        objectName: "askResultNext"
        visible: view.model.nextMove.length > 0
        // Fixed words in bold around the server's texts, which are escaped.
        text: "<b>Next </b>" + view.escaped(view.model.nextMove) + view.escaped(view.model.ownerSuffix)
        textFormat: Text.StyledText
        font: MacType.body
        color: TovrinColor.text
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: "Next " + view.model.nextMove + view.model.ownerSuffix
    }
    Text {
        objectName: "askResultStillNeeded"
        visible: view.model.stillNeeded.length > 0
        text: view.model.stillNeeded
        textFormat: Text.PlainText
        font: MacType.detail
        color: TovrinColor.secondaryText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    function escaped(s) {
        return String(s).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
