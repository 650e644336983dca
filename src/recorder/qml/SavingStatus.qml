import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// The one status line of a save: a spinner while busy, else a check mark.
RowLayout {
    id: status
    property string text
    property bool isBusy: false

    spacing: 10
    TovrinSpinner {
        visible: status.isBusy
        running: status.isBusy
        Layout.preferredWidth: 20
        Layout.preferredHeight: 20
        palette.dark: TovrinColor.limeDark
        Accessible.role: Accessible.Indicator
        Accessible.name: "Saving"
    }
    TovrinIcon {
        visible: !status.isBusy
        Layout.preferredWidth: 20
        Layout.preferredHeight: 20
        name: "checkmark.circle"
        color: TovrinColor.limeDark
    }
    Text {
        objectName: "savingStatusText"
        text: status.text
        textFormat: Text.PlainText
        font: TovrinFont.font(16)
        color: TovrinColor.secondaryText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
