import QtQuick

// Marks a session the user has not opened yet. Steady at full brightness when the desktop asks
// for reduced motion.
Item {
    id: root
    property bool reduceMotion: false

    implicitWidth: 16
    implicitHeight: 16
    Accessible.role: Accessible.Graphic
    Accessible.name: "New"

    MacBreathingDot {
        objectName: "breathingDot"
        anchors.centerIn: parent
        breathes: !root.reduceMotion
    }
}
