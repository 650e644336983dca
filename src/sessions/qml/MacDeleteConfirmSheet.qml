import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Sessions

// The one confirmation for deleting a session, project or class, or leaving a share. Its owner
// shows it for one target and closes it on the model's done() or cancelled().
Rectangle {
    id: sheet
    required property MacDeleteConfirmSheetModel model

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 22 + 18
    color: TovrinColor.background
    // The sheets' one face: rounded, edged, over a soft shadow.
    radius: 14
    border.width: 1
    border.color: TovrinColor.edge
    MacSheetShadow {
        z: -1
        anchors.fill: parent
        radius: sheet.radius
    }
    Accessible.role: Accessible.Dialog
    Accessible.name: sheet.model.target.title
    focus: true
    Keys.onEscapePressed: sheet.model.cancel()

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.topMargin: 22
        spacing: 10

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 2
            implicitWidth: 36
            implicitHeight: 36
            radius: 12
            color: TovrinColor.primaryAction
            Accessible.ignored: true
            TovrinIcon {
                anchors.centerIn: parent
                name: "trash"
                color: TovrinColor.onPrimaryAction
                implicitWidth: 15
                implicitHeight: 15
            }
        }
        Text {
            Layout.fillWidth: true
            text: sheet.model.target.title
            textFormat: Text.PlainText
            font: TovrinFont.font(16, Font.DemiBold)
            color: TovrinColor.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            Layout.fillWidth: true
            text: sheet.model.target.message
            textFormat: Text.PlainText
            font: TovrinFont.font(13, Font.Normal)
            color: TovrinColor.secondaryText
            horizontalAlignment: Text.AlignHCenter
            lineHeightMode: Text.FixedHeight
            lineHeight: fontMetrics.lineSpacing + 2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            FontMetrics { id: fontMetrics; font: TovrinFont.font(13, Font.Normal) }
        }
        Text {
            objectName: "deleteFailure"
            Layout.fillWidth: true
            visible: sheet.model.failure !== ""
            text: sheet.model.failure
            textFormat: Text.PlainText
            font: MacType.detail
            color: TovrinColor.systemRed
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            spacing: 10
            enabled: !sheet.model.isDeleting

            MacButtonStyle {
                objectName: "sidebar-delete-cancel"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 32
                kind: "secondary"
                text: "Cancel"
                Accessible.name: text
                onClicked: sheet.model.cancel()
            }
            MacButtonStyle {
                id: confirm
                objectName: "sidebar-delete-confirm"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 32
                kind: "destructive"
                text: sheet.model.isDeleting ? "" : sheet.model.target.confirmTitle
                Accessible.name: sheet.model.target.confirmTitle
                onClicked: sheet.model.confirm()
                // A small spinner of fading dots in the button's colour.
                Item {
                    objectName: "deleteProgress"
                    anchors.centerIn: parent
                    visible: sheet.model.isDeleting
                    implicitWidth: 16
                    implicitHeight: 16
                    Accessible.ignored: true
                    Repeater {
                        model: 8
                        Rectangle {
                            required property int index
                            width: 3
                            height: 3
                            radius: 1.5
                            color: TovrinColor.systemRed
                            opacity: 0.25 + 0.75 * index / 7
                            x: 6.5 + 6.5 * Math.cos(index * Math.PI / 4)
                            y: 6.5 + 6.5 * Math.sin(index * Math.PI / 4)
                        }
                    }
                    RotationAnimator on rotation {
                        running: sheet.model.isDeleting
                        from: 0
                        to: 360
                        duration: 900
                        loops: Animation.Infinite
                    }
                }
            }
        }
    }
}
