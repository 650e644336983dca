import QtQuick
import QtQuick.Layouts
import Tovrin.App
import Tovrin.Design

// Fills the window while this build is older than the backend supports.
Item {
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 16

        TovrinLogoMark {
            animated: false
            Layout.preferredWidth: 44
            Layout.preferredHeight: 44 * 265 / 237
            Layout.alignment: Qt.AlignHCenter
        }
        ColumnLayout {
            spacing: 6
            Layout.alignment: Qt.AlignHCenter
            Text {
                text: "Update required"
                font: TovrinFont.font(20, Font.DemiBold)
                color: TovrinColor.text
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                text: "This version of Tovrin is no longer supported."
                font: TovrinFont.font(13, Font.Normal)
                color: TovrinColor.secondaryText
                Layout.alignment: Qt.AlignHCenter
            }
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignHCenter
            MacButtonStyle {
                kind: "secondary"
                text: "Download"
                onClicked: MacUpdater.openDownloadPage()
            }
            MacButtonStyle {
                kind: "primary"
                text: "Update"
                onClicked: MacUpdater.checkForUpdates()
            }
        }
    }
}
