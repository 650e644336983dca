import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// Asks whether a capture is a meeting or a lecture, before recording or uploading. It only
// reports the answer: the presenter closes it.
Rectangle {
    id: sheet
    // "record" or "upload"
    required property string action
    signal choose(string purpose)
    signal cancel()

    readonly property string heading: action === "upload" ? "What are you uploading?" : "What are you recording?"

    // One choice: the whole card reacts.
    component PurposeOption: AbstractButton {
        id: option
        property string purpose
        property string symbol
        property string subtitle
        property string title
        signal picked()
        objectName: "capture-purpose-" + purpose
        Layout.fillWidth: true
        padding: 20
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: title
        Accessible.description: subtitle
        Accessible.onPressAction: option.picked()
        onClicked: option.picked()

        background: CardBackground {
            cornerRadius: 22
            fill: option.down ? TovrinColor.softChip : TovrinColor.cardRaised
            border: TovrinColor.border
        }
        contentItem: RowLayout {
            spacing: 16
            Item {
                Layout.preferredWidth: 36
                Layout.preferredHeight: 26
                TovrinIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    name: option.symbol
                    color: TovrinColor.text
                }
            }
            ColumnLayout {
                spacing: 6
                Layout.fillWidth: true
                Text {
                    text: option.title
                    textFormat: Text.PlainText
                    font: TovrinFont.font(17, Font.DemiBold)
                    color: TovrinColor.text
                    Layout.fillWidth: true
                }
                Text {
                    text: option.subtitle
                    textFormat: Text.PlainText
                    font: TovrinFont.font(15, Font.Normal)
                    color: TovrinColor.secondaryText
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
            TovrinIcon {
                width: 12
                height: 12
                name: "chevron.right"
                color: TovrinColor.text
            }
        }
    }

    color: TovrinColor.background
    implicitWidth: 480
    implicitHeight: toolbar.implicitHeight + column.implicitHeight + 48
    Accessible.role: Accessible.Dialog
    Accessible.name: heading

    RowLayout {
        id: toolbar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        MacButtonStyle {
            objectName: "capturePurposeCancel"
            kind: "secondary"
            text: "Cancel"
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: sheet.cancel()
            onClicked: sheet.cancel()
        }
        Item { Layout.fillWidth: true }
    }

    Flickable {
        id: scroller
        anchors.top: toolbar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: scroller.width - 48
            spacing: 18

            Text {
                objectName: "capturePurposeHeading"
                text: sheet.heading
                textFormat: Text.PlainText
                font: TovrinFont.font(32, Font.Normal)
                color: TovrinColor.text
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            PurposeOption {
                purpose: "meeting"
                symbol: "display"
                title: "Meeting"
                subtitle: "Summary, decisions, next steps"
                onPicked: sheet.choose(purpose)
            }
            PurposeOption {
                purpose: "lecture"
                symbol: "book"
                title: "Lecture"
                subtitle: "Notes, practice, tasks"
                onPicked: sheet.choose(purpose)
            }
        }
    }

    Shortcut {
        enabled: sheet.visible
        sequences: [StandardKey.Cancel] // qmllint disable unqualified
        onActivated: sheet.cancel()
    }
}
