import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// A row with a switch; the owner holds the value and hears each change.
Item {
    id: row
    property string icon: ""
    property string title: ""
    property string badge: ""
    property bool isOn: false
    property bool disabled: false
    signal toggled(bool on)
    readonly property color tint: disabled ? TovrinColor.secondaryText : TovrinColor.text

    implicitHeight: 52
    implicitWidth: layout.implicitWidth + 32

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 14

        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            TovrinIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: row.icon
                color: row.tint
            }
        }
        Text {
            text: row.title
            textFormat: Text.PlainText
            font: TovrinFont.font(16)
            color: row.tint
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        Rectangle {
            visible: row.badge !== ""
            radius: height / 2
            color: TovrinColor.softChip
            implicitWidth: badgeText.implicitWidth + 14
            implicitHeight: badgeText.implicitHeight + 6
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: row.badge
                textFormat: Text.PlainText
                font: TovrinFont.font(11.5, Font.DemiBold)
                color: TovrinColor.text
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
        Switch {
            id: toggle
            objectName: "accountToggle"
            checked: row.isOn
            enabled: !row.disabled
            Accessible.name: row.title
            onToggled: {
                row.toggled(checked)
                // The owner's value decides; keep following it.
                checked = Qt.binding(() => row.isOn)
            }
            indicator: TovrinSwitchTrack {
                implicitWidth: 42
                implicitHeight: 26
                x: toggle.leftPadding
                y: parent.height / 2 - height / 2
                on: toggle.checked
                tint: TovrinColor.successFill
                enabledLook: toggle.enabled
            }
        }
    }
}
