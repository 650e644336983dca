import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// A round button with one symbol. Its spoken name is accessibilityName, else the symbol's
// label; disabled it is dimmed and ignores clicks.
AbstractButton {
    id: button
    property string systemName
    property real size: 44
    property real iconSize: 20
    property color fill: TovrinColor.cardRaised
    property color border: TovrinColor.border
    property color foreground: TovrinColor.text
    property bool isDisabled: false
    property string accessibilityName: ""

    readonly property string spokenName: accessibilityName !== "" ? accessibilityName : TovrinIconLabels.label(systemName)

    implicitWidth: size
    implicitHeight: size
    padding: 0
    enabled: !isDisabled
    opacity: isDisabled ? 0.42 : (down ? 0.72 : 1)
    focusPolicy: Qt.TabFocus
    FocusRing { target: button; radius: width / 2 }
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: spokenName
    Accessible.onPressAction: button.clicked()

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: button.fill
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: 0.85
            border.color: button.border
            opacity: 0.78
        }
    }
    contentItem: Item {
        TovrinIcon {
            anchors.centerIn: parent
            width: button.iconSize
            height: button.iconSize
            name: button.systemName
            color: button.foreground
        }
    }
}
