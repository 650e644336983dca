import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.App
import Tovrin.Design
import Tovrin.Navigation

// The bottom page of the signed-in window until the home screen takes its place: the capture
// controls and the recordings not saved yet.
Item {
    id: root

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 18

            Text {
                text: "Home"
                font: MacType.pageTitle
                color: TovrinColor.text
                Layout.topMargin: 48
                Layout.leftMargin: 32
            }
            MacHomeCaptureControls {
                objectName: "homeCaptureControls"
                Layout.fillWidth: true
                Layout.leftMargin: 32
                Layout.rightMargin: 32
            }
            MacUnsavedRecordingsCard {
                objectName: "unsavedRecordingsCard"
                Layout.fillWidth: true
                Layout.leftMargin: 32
                Layout.rightMargin: 32
                onOpenSession: function (rowData) {
                    const navigator = AppServices.navigator
                    navigator.openAtRoot(navigator.destination(Destination.Session, rowData.id, "", rowData.title))
                }
            }
            Item { Layout.preferredHeight: 24 }
        }
    }
}
