import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design

// The place below a timeline entry where a new one can go: a round "plus" at the leading edge.
Item {
    id: root

    // Zero-based insert index; shown one-based.
    required property int index
    property bool isDisabled: false
    signal activated()

    implicitHeight: 38 + 12
    implicitWidth: 38

    AbstractButton {
        id: button
        objectName: "timelineInsertPoint"
        x: 0
        anchors.verticalCenter: parent.verticalCenter
        width: 38
        height: 38
        enabled: !root.isDisabled
        opacity: root.isDisabled ? 0.5 : 1
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: "Add item at timeline position " + (root.index + 1)
        Accessible.onPressAction: root.activated()
        background: Rectangle {
            radius: width / 2
            color: TovrinColor.timelineInsertFill
            border.width: 0.85
            border.color: TovrinColor.timelineInsertBorder
        }
        contentItem: Item {
            TovrinIcon {
                anchors.centerIn: parent
                width: 14
                height: 14
                name: "plus"
                color: TovrinColor.limeDark
            }
        }
        onClicked: root.activated()
    }
}
