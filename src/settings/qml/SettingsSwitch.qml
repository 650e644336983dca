import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The small on/off switch on the trailing side of a settings row. The pane owns the value:
// isOn follows it, and a flip is reported through toggled(on) at once.
Switch {
    id: toggle
    property bool isOn: false
    // What a screen reader says: the row's title.
    property string accessibleName: ""
    signal flipped(bool on)

    checked: isOn
    padding: 0
    // The track is the whole control: no label beside it.
    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight
    text: ""
    Accessible.name: accessibleName
    onToggled: {
        toggle.flipped(checked)
        // The owner's value decides; keep following it.
        checked = Qt.binding(() => toggle.isOn)
    }
    contentItem: Item {}
    indicator: Rectangle {
        implicitWidth: 32
        implicitHeight: 19
        x: toggle.leftPadding
        y: toggle.topPadding + (toggle.availableHeight - height) / 2
        radius: height / 2
        color: toggle.checked ? TovrinColor.primaryAction : TovrinColor.softChip
        border.color: toggle.checked ? "transparent" : TovrinColor.border
        opacity: toggle.enabled ? 1 : 0.5
        Rectangle {
            x: toggle.checked ? parent.width - width - 2 : 2
            y: 2
            width: parent.height - 4
            height: width
            radius: width / 2
            color: "white"
            border.color: TovrinColor.border
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
}
