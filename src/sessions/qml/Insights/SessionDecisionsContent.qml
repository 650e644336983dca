import QtQuick
import QtQuick.Layouts
import Tovrin.Backend
import Tovrin.Design
import Tovrin.Sessions

// A meeting's decisions tab: its decisions, its open questions and its deadline checklist.
ColumnLayout {
    id: root
    objectName: "sessionDecisionsContent"

    // The session whose live record is shown; none found in the store: the no-record state.
    property string sessionId
    property NativeSessionStore sessionStore
    property ProjectCloudStore projectStore
    property AccountSession account

    readonly property SessionDecisionsModel model: SessionDecisionsModel {
        sessionStore: root.sessionStore
        account: root.account
        sessionId: root.sessionId
    }

    spacing: 28

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: TovrinColor.separator
    }

    DecisionGroupCard {
        Layout.fillWidth: true
        title: "Decisions"
        symbol: "checkmark.circle"
        rows: root.model.decisions
    }
    Divider {}
    DecisionGroupCard {
        Layout.fillWidth: true
        title: "Open questions"
        symbol: "questionmark.circle"
        rows: root.model.questions
    }
    Divider {}
    DeadlinesChecklistCard {
        Layout.fillWidth: true
        sessionId: root.model.checklistSessionId
        sessionTitle: root.model.sessionTitle
        sessionDate: root.model.sessionDate
        rows: root.model.deadlineRows
        canComplete: root.model.canComplete
        projectStore: root.projectStore
        account: root.account
    }

    // Extra height stays below the content.
    Item { Layout.fillHeight: true }
}
