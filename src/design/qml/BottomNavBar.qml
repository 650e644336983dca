import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// The three-tab bar for the bottom edge of the sessions and projects pages.
Rectangle {
    id: bar
    property int selected: AppTab.Home
    signal home()
    signal sessions()
    signal projects()

    implicitHeight: row.implicitHeight + 14
    color: TovrinColor.background

    Rectangle {
        objectName: "bottomNavHairline"
        width: parent.width
        height: 0.5
        color: TovrinColor.separator
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 10
        anchors.bottomMargin: 4
        spacing: 0
        BottomTab {
            objectName: "homeTab"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            systemName: bar.selected === AppTab.Home ? "house.fill" : "house"
            title: "Home"
            selected: bar.selected === AppTab.Home
            onClicked: bar.home()
        }
        BottomTab {
            objectName: "sessionsTab"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            systemName: bar.selected === AppTab.Sessions ? "doc.text.fill" : "doc.text"
            title: "Sessions"
            selected: bar.selected === AppTab.Sessions
            onClicked: bar.sessions()
        }
        BottomTab {
            objectName: "projectsTab"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            systemName: bar.selected === AppTab.Projects ? "folder.fill" : "folder"
            title: "Projects"
            selected: bar.selected === AppTab.Projects
            onClicked: bar.projects()
        }
    }
}
