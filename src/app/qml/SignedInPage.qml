import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.App
import Tovrin.Design

// The signed-in window until the sidebar and home screen take its place.
Item {
    id: root
    // Loads the notification inbox when shown (the tests leave it off).
    property bool loadsInbox: true

    // The header's trailing end: the notification bell while signed in.
    MacNotificationBell {
        objectName: "notificationBell"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 14
        anchors.rightMargin: 18
    }

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        Text {
            text: "Tovrin"
            font: TovrinFont.font(26, Font.DemiBold)
            color: TovrinColor.text
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            text: AccountStore.email
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.Normal)
            color: TovrinColor.secondaryText
            Layout.alignment: Qt.AlignHCenter
        }
        // What a shared link opened, until the session and project screens take it.
        Text {
            objectName: "openedLinkTitle"
            visible: root.openedTitle !== ""
            text: root.openedTitle
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.DemiBold)
            color: TovrinColor.text
            Layout.alignment: Qt.AlignHCenter
        }
        MacButtonStyle {
            kind: "secondary"
            text: "Sign out"
            onClicked: AccountStore.startSignOut()
            Layout.alignment: Qt.AlignHCenter
        }
    }

    property string openedTitle: ""
    TovrinLinkOpenerView {
        onOpen: (session, project, tab) => root.openedTitle = session ? session.title : (project ? project.title : "")
    }

    function loadInbox() {
        if (root.loadsInbox && root.Window.window && root.Window.window.visible)
            MacNotificationInbox.loadForWindow()
    }
    Connections {
        target: root.Window.window
        function onVisibleChanged() { root.loadInbox() }
    }
    Component.onCompleted: root.loadInbox()
}
