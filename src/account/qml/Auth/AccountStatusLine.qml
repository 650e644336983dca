import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The status or error line under a sign-in step's buttons.
Text {
    id: status
    required property AccountAuthFlowModel model
    property string line
    // Whether there is a line to show; it fades in and out (at once with reduced motion),
    // and the last line stays written while it fades out.
    readonly property bool shown: line !== ""
    property string lastLine: ""
    onLineChanged: if (line !== "") lastLine = line
    Component.onCompleted: lastLine = line
    opacity: shown ? 1 : 0
    Behavior on opacity {
        enabled: !TovrinMotion.reduceMotion
        NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
    }
    visible: shown || opacity > 0
    text: shown ? line : lastLine
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignHCenter
    font: TovrinFont.font(13.5, Font.Normal)
    color: model.statusIsError ? AccountColor.accountDangerColor : TovrinColor.secondaryText
    Layout.fillWidth: true
    Layout.topMargin: 14
    Accessible.role: Accessible.StaticText
    Accessible.name: line
}
