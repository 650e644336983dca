import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    title: "Tovrin"
    width: 1100
    height: 720
    minimumWidth: 960
    minimumHeight: 640
    visible: true
    color: "#F7F7F8"
}
