import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// One labelled switch of the notifications pane: the title wraps and is never cut, the switch
// sits on the trailing side.
RowLayout {
    id: row
    property string title: ""
    property bool isOn: false
    property string tip: ""
    property string switchName: ""
    signal flipped(bool on)

    spacing: 20
    Layout.fillWidth: true
    Layout.minimumHeight: 24

    Text {
        text: row.title
        textFormat: Text.PlainText
        font: TovrinFont.font(13)
        color: TovrinColor.text
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
        Accessible.role: Accessible.StaticText
        Accessible.name: row.title
    }
    SettingsSwitch {
        objectName: row.switchName
        isOn: row.isOn
        accessibleName: row.title
        Layout.leftMargin: 16
        onFlipped: (on) => row.flipped(on)
        ToolTip.visible: row.tip !== "" && hovered
        ToolTip.delay: 600
        ToolTip.text: row.tip
    }
}
