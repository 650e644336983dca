import QtQuick

// The sun by day and the moon by night above the greeting; a change of daypart fades from
// one picture to the other. Decoration only: not exposed to assistive technologies. The
// pictures are read and drawn off the main thread (the SVG reader's plugin with them), so the
// window's first frame does not wait for them.
Item {
    id: art
    property bool isDaytime: true

    implicitWidth: 84
    implicitHeight: 84
    Accessible.ignored: true

    Image {
        objectName: "homeSun"
        anchors.fill: parent
        source: "qrc:/Tovrin/App/resources/HomeSun.svg"
        sourceSize.width: 168
        sourceSize.height: 168
        fillMode: Image.PreserveAspectFit
        smooth: true
        asynchronous: true
        opacity: art.isDaytime ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
    }
    Image {
        objectName: "homeMoon"
        anchors.fill: parent
        source: "qrc:/Tovrin/App/resources/HomeMoon.svg"
        sourceSize.width: 168
        sourceSize.height: 168
        fillMode: Image.PreserveAspectFit
        smooth: true
        asynchronous: true
        opacity: art.isDaytime ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 600; easing.type: Easing.InOutQuad } }
    }
}
