import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The frame of every sheet: a title bar with the close button, the content, and an optional
// footer row. The sheet never closes itself: the button and Escape emit close().
Rectangle {
    id: root
    property string title
    property string closeTitle: "Done"
    default property alias content: contentArea.data
    property alias footer: footerRow.data
    // Buttons of the sheet's own in its title bar, before the close button.
    property alias actions: actionsRow.data
    readonly property bool hasFooter: footerRow.children.length > 0
    // Off while something over the sheet (a dialog of its own) takes Escape.
    property bool closesOnEscape: true
    signal close()

    color: TovrinColor.background
    // A screen reader hears the sheet by its title (a sheet may name itself otherwise).
    Accessible.role: Accessible.Dialog
    Accessible.name: root.title
    // Every sheet's face, as the settings panel's: rounded, with an edge that shows on the
    // black page where a shadow cannot.
    radius: 14
    border.width: 1
    border.color: TovrinColor.edge
    implicitWidth: 480
    implicitHeight: header.implicitHeight + 20 + 14 + 1
                    + (contentArea.children.length > 0 ? contentArea.children[0].implicitHeight : 0)
                    + (hasFooter ? 57 : 0)

    MacSheetShadow {
        z: -1
        anchors.fill: parent
        radius: root.radius
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            id: header
            spacing: 12
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 20
            Layout.bottomMargin: 14
            Text {
                text: root.title
                textFormat: Text.PlainText
                font: TovrinFont.font(17, Font.DemiBold)
                color: TovrinColor.text
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            RowLayout {
                id: actionsRow
                spacing: 8
                visible: children.length > 0
            }
            MacButtonStyle {
                objectName: "sheetCloseButton"
                kind: "secondary"
                text: root.closeTitle
                onClicked: root.close()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: TovrinColor.separator
        }
        Item {
            id: contentArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: children.length > 0 ? children[0].implicitHeight : 0
        }
        Rectangle {
            visible: root.hasFooter
            Layout.fillWidth: true
            implicitHeight: 1
            color: TovrinColor.separator
        }
        RowLayout {
            id: footerRow
            objectName: "sheetFooter"
            visible: root.hasFooter
            spacing: 10
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.preferredHeight: 56
            Layout.minimumHeight: 56
            Layout.maximumHeight: 56
        }
    }

    // Only while shown: a hidden sheet's Escape would make every other Escape of the window
    // ambiguous, and none of them would fire.
    Shortcut {
        sequences: [StandardKey.Cancel] // qmllint disable unqualified
        enabled: root.visible && root.closesOnEscape
        onActivated: root.close()
    }
}
