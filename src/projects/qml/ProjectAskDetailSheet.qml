import QtQuick
import Tovrin.Design
import Tovrin.Projects
import QtQuick.Controls.Basic
import QtQuick.Layouts

// One ask in full with its answer, read-only, as it was when the sheet opened.
MacSheet {
    id: sheet
    objectName: "askDetailSheet"
    property alias context: vm.context
    property alias projectId: vm.projectId
    property alias askId: vm.askId
    readonly property ProjectAskDetailSheetModel model: vm

    title: vm.title
    closeTitle: "Close"
    implicitWidth: 540
    implicitHeight: 560
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    ProjectAskDetailSheetModel {
        id: vm
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: parent.width - 48
            x: 24
            y: 16
            spacing: 10
            Item {
                implicitHeight: 6
            }
            Text {
                objectName: "askDetailHeader"
                text: vm.headerLine
                textFormat: Text.PlainText
                font: MacType.detail
                color: TovrinColor.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: requestText.implicitHeight + 24
                radius: 10
                color: TovrinColor.softChip
                Text {
                    id: requestText
                    anchors.fill: parent
                    anchors.margins: 12
                    text: vm.request
                    textFormat: Text.PlainText
                    font: MacType.body
                    color: TovrinColor.text
                    wrapMode: Text.Wrap
                }
            }
            Text {
                objectName: "askDetailReplyHeading"
                visible: vm.hasResult
                text: vm.replyHeading
                textFormat: Text.PlainText
                font: MacType.section
                color: TovrinColor.text
                Layout.topMargin: 6
            }
            ProjectAskResultView {
                model: vm.result
                Layout.fillWidth: true
            }
            Item {
                implicitHeight: 16
            }
        }
    }
}
