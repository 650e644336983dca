import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// A sign-in form's title, with the place the flow's logo stands on it.
ColumnLayout {
    property string title
    readonly property Item logoPlace: place
    spacing: 0
    Layout.fillWidth: true
    // Where the logo stands on this step.
    Item {
        id: place
        objectName: "logoPlace"
        Layout.preferredWidth: 31
        Layout.preferredHeight: 31 * 265 / 237
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 20
    }
    Text {
        text: parent.title
        font: TovrinFont.font(28, Font.DemiBold)
        color: TovrinColor.text
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
        Layout.topMargin: 22
        Layout.bottomMargin: 32
    }
}
