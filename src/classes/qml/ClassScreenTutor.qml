import QtQuick
import Tovrin.Chat
import Tovrin.Classes
import Tovrin.Design

// Its components reach this piece by id, as the views that show them make them.
// qmllint disable unqualified

// The class tutor beside the screen of a class: the lecture side panel of the lecture the class
// page works on, its Ask chat on one face and its materials on the other, made afresh for each
// lecture; a target without the lecture's record gets the chat alone; without a lecture, the
// hint.
Item {
    id: panel
    required property ClassDetailViewModel screen
    // The class page's model while the page is shown.
    property ClassSeriesWorkspaceModel page: null
    onPageChanged: panel.followTutorLecture()

    // A new lecture gets a new chat: the slot lets the old one go before it makes the next.
    function followTutorLecture() {
        const lecture = panel.page?.tutor.lectureId ?? ""
        if (lecture === classTutor.lectureId)
            return
        classTutor.lectureId = ""
        classTutor.lectureId = lecture
    }

    Loader {
        id: classTutor
        objectName: "classTutorSlot"
        anchors.fill: parent
        // The lecture the chat was made for; a new lecture makes a new chat.
        property string lectureId: ""
        readonly property bool hasRecord: panel.page?.tutorHasRecord ?? false
        active: lectureId !== ""
        visible: active
        sourceComponent: hasRecord ? classLecturePanel : classTutorChat
    }
    Component {
        id: classLecturePanel
        MacLectureSidePanel {
            objectName: "classLecturePanel"
            sessionId: classTutor.lectureId
            ownerUserId: panel.page?.tutorOwnerUserId ?? ""
            materials: panel.page?.tutor.materials ?? null
            tab: panel.page?.tutor.panelTab ?? MacLecturePanel.Tutor
            onTabChosen: function (tab) {
                if (panel.page)
                    panel.page.tutor.panelTab = tab
            }
            tutor: classTutorChat
        }
    }
    Component {
        id: classTutorChat
        Item {
            id: tutorPanel
            objectName: "classTutorPanel"
            // Made once, for the lecture the slot was loaded for (the screen keeps the first).
            readonly property SessionAskViewModel chat: panel.screen.tutorChat(
                tutorPanel, panel.page?.projectId ?? "", classTutor.lectureId,
                panel.page?.tutorSessionTitle ?? "", panel.page?.tutorDraftRequest ?? "")
            SessionAskView {
                anchors.fill: parent
                model: tutorPanel.chat
                inPanel: true
                headerTabs: classTutor.hasRecord ? classPanelTabs : null
            }
            // A hand-over for this lecture puts its question into the composer.
            Connections {
                target: panel.page
                function onTutorTargetChanged() {
                    const draft = panel.page?.tutorDraftRequest ?? ""
                    if (draft !== "" && panel.page?.tutor.lectureId === classTutor.lectureId)
                        tutorPanel.chat.draft = draft
                }
            }
        }
    }
    // The panel's tabs in the header of the tutor chat.
    Component {
        id: classPanelTabs
        MacPanelTabs {
            tab: panel.page?.tutor.panelTab ?? MacLecturePanel.Tutor
            onChosen: (value) => {
                if (panel.page)
                    panel.page.tutor.panelTab = value
            }
        }
    }
    // Another lecture gets a chat of its own.
    Connections {
        target: panel.page
        function onTutorTargetChanged() { panel.followTutorLecture() }
    }
    Text {
        objectName: "classTutorHint"
        anchors.fill: parent
        anchors.margins: 24
        visible: !classTutor.active
        text: "Add a lecture to ask the class tutor."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: TovrinFont.font(15)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
