import QtQuick
import Tovrin.Design

// The sun by day and the moon by night above the greeting; a change of daypart fades from
// one picture to the other. Decoration only: not exposed to assistive technologies. Drawn by
// `TovrinPicture`, not `Image`, which would load every image format plugin at the start.
Item {
    id: art
    property bool isDaytime: true

    implicitWidth: 84
    implicitHeight: 84
    Accessible.ignored: true

    TovrinPicture {
        objectName: "homeSun"
        anchors.fill: parent
        source: "qrc:/Tovrin/App/resources/HomeSun.svg"
        opacity: art.isDaytime ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
    }
    TovrinPicture {
        objectName: "homeMoon"
        anchors.fill: parent
        source: "qrc:/Tovrin/App/resources/HomeMoon.svg"
        opacity: art.isDaytime ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
    }
}
