import QtQuick
import QtQuick.Controls.Basic
import Tovrin.App
import Tovrin.Design

// "Try Tutor": its sparkles breathe slowly, in steps of the shared step clock (under ten
// frames a second), and keep still while the tutor page covers it, under reduced motion, off screen or in
// an inactive window.
AbstractButton {
    id: button
    property bool isCovered: false
    // The desktop's reduce-motion wish and the window's state; tests may set them.
    property bool reduceMotion: AppServices.reduceMotion
    property bool windowActive: Window.active
    readonly property bool isOnScreen: visible && Window.window !== null
    readonly property bool isStill: HomeRules.tutorIsStill(isCovered, reduceMotion, isOnScreen, windowActive)
    // 0 to 1 and back over 3.2 s; 0 while still (full size, full opacity).
    property real pulse: 0

    readonly property color blue: TovrinColor.accent
    readonly property color hoverFill: TovrinColor.softChip

    implicitHeight: label.implicitHeight + 34
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    FocusRing { target: button; radius: 18 }
    opacity: !enabled ? 0.42 : (down ? 0.72 : 1)

    Accessible.role: Accessible.Button
    Accessible.name: "Try Tutor"
    Accessible.onPressAction: button.clicked()

    onIsStillChanged: if (isStill) pulse = 0

    TovrinStepClock {
        objectName: "pulseTimer"
        running: !button.isStill
        onStepped: if (running) button.pulse = HomeRules.tutorPulse(now / 1000)
    }

    // The fill and the label are plain children, where a background and a content item would
    // lie (no padding): a control's background and content item are made apart from the rest,
    // at a cost of their own.
    Rectangle {
        objectName: "tutorBackground"
        anchors.fill: parent
        radius: 18
        color: button.hovered ? button.hoverFill : TovrinColor.card
    }
    Row {
        id: label
        anchors.centerIn: parent
        spacing: 10
        TovrinIcon {
            objectName: "tutorSparkles"
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            name: "sparkles"
            color: button.blue
            scale: button.isStill ? 1 : 0.88 + 0.22 * button.pulse
            opacity: button.isStill ? 1 : 0.8 + 0.2 * button.pulse
            Accessible.ignored: true
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Try Tutor"
            textFormat: Text.PlainText
            font: TovrinFont.tovrinStyle(TovrinFont.Body, Font.DemiBold)
            color: button.blue
        }
    }
}
