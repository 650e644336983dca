import QtQuick
import Tovrin.Design
import Tovrin.Classes

// A lecture's side panel: the materials face and the tutor face stacked in place. Only the face
// named by `tab` is visible, takes clicks and is seen by assistive technology; the other stays
// alive, so a half-typed question or an open material survives a switch. The host owns `tab`
// and hears choices through `tabChosen`; the tutor content is the host's component. A tutor
// item with a `panelTabs` property of this type gets the panel, to show the tab header itself.
// The materials face shows the lecture's materials panel when the host gives its model.
Item {
    id: root
    required property string sessionId
    property string ownerUserId
    property MacLectureMaterialsPanelModel materials: null
    property string tutorTitle: "Ask Tovrin"
    required property int tab
    property Component tutor
    signal tabChosen(int tab)

    readonly property bool showsTutor: tab === MacLecturePanel.Tutor

    Loader {
        id: tutorFace
        objectName: "lectureTutorFace"
        anchors.fill: parent
        sourceComponent: root.tutor
        opacity: root.showsTutor ? 1 : 0
        enabled: root.showsTutor
        Accessible.ignored: !root.showsTutor
        onLoaded: {
            if (item && item.hasOwnProperty("panelTabs"))
                item.panelTabs = root
        }
    }

    // The lecture's materials.
    Rectangle {
        id: materialsFace
        objectName: "lectureMaterialsFace"
        anchors.fill: parent
        color: TovrinColor.background
        opacity: root.showsTutor ? 0 : 1
        enabled: !root.showsTutor
        Accessible.ignored: root.showsTutor

        Loader {
            anchors.fill: parent
            active: root.materials !== null
            sourceComponent: MacLectureMaterialsPanel {
                model: root.materials // qmllint disable unqualified
                tab: root.tab // qmllint disable unqualified
                tutorTitle: root.tutorTitle // qmllint disable unqualified
                onTabChosen: (value) => root.tabChosen(value)
            }
        }
        MacPanelTabs {
            x: 16
            visible: root.materials === null
            tab: root.tab
            tutorTitle: root.tutorTitle
            onChosen: (value) => root.tabChosen(value)
        }
    }
}
