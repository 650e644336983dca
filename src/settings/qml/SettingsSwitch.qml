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
    FocusRing { target: toggle; radius: height / 2 }
    indicator: TovrinSwitchTrack {
        x: toggle.leftPadding
        y: toggle.topPadding + (toggle.availableHeight - height) / 2
        on: toggle.checked
        enabledLook: toggle.enabled
    }
}
