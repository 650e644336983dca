import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Backend
import Tovrin.Design
import Tovrin.Sessions

// A meeting's overview tab: the notes' status while they are written or failed, else the
// sectioned overview, else the recap with takeaways, changes and next steps. The screen decides
// whether a retry is offered and runs it; this tab only asks for it.
ColumnLayout {
    id: root
    objectName: "sessionOverviewContent"

    // The session whose live record is shown; none found in the store: the no-record state.
    property string sessionId
    property NativeSessionStore sessionStore
    // A notes retry asked for through retryRequested() is running.
    property bool retrying: false
    // Whether "Try again" is offered at all.
    property bool canRetry: false
    signal retryRequested()

    readonly property SessionOverviewModel model: SessionOverviewModel {
        sessionStore: root.sessionStore
        sessionId: root.sessionId
    }

    spacing: 28

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: TovrinColor.separator
    }

    // ---- Status block
    ColumnLayout {
        objectName: "overviewStatus"
        visible: root.model.layout === SessionOverviewModel.Status
        Layout.fillWidth: true
        spacing: 12

        Text {
            visible: root.model.statusIsError
            text: "Insights need attention"
            textFormat: Text.PlainText
            font: TovrinFont.font(17, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        RowLayout {
            visible: !root.model.statusIsError
            spacing: 10
            TovrinSpinner {
                running: root.model.layout === SessionOverviewModel.Status && !root.model.statusIsError
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                Accessible.name: "Preparing insights…"
            }
            Text {
                text: "Preparing insights…"
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.Normal)
                color: TovrinColor.text
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        InsightText {
            Layout.fillWidth: true
            text: root.model.statusIsError ? "Your transcript is saved. Tovrin tries again on its own."
                                           : "Your transcript is saved. The summary and next steps will appear here automatically."
            secondary: true
        }
        MacButtonStyle {
            objectName: "overviewRetry"
            visible: root.model.statusIsError && root.canRetry
            kind: "secondary"
            text: root.retrying ? "Trying again…" : "Try again"
            enabled: !root.retrying
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: if (enabled) root.retryRequested()
            onClicked: root.retryRequested()
        }
    }

    // ---- Sectioned overview
    NextStepsCard {
        visible: root.model.layout === SessionOverviewModel.Sections
        Layout.fillWidth: true
        title: "Things to do"
        actions: root.model.actions
    }
    Column {
        visible: sectionRows.count > 0
        spacing: 28
        Layout.fillWidth: true
        Repeater {
            id: sectionRows
            model: root.model.layout === SessionOverviewModel.Sections ? root.model.sections : []
            delegate: ColumnLayout {
                id: section
                required property var modelData
                width: parent.width
                spacing: 28
                Divider {}
                OverviewSectionCard {
                    Layout.fillWidth: true
                    title: section.modelData.title
                    lines: section.modelData.lines
                }
            }
        }
    }

    // ---- Recap layout
    ColumnLayout {
        objectName: "overviewRecap"
        visible: root.model.layout === SessionOverviewModel.Recap
        Layout.fillWidth: true
        spacing: 28

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                text: "At a glance"
                textFormat: Text.PlainText
                font: TovrinFont.font(17, Font.DemiBold)
                color: TovrinColor.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            InsightText {
                objectName: "recapText"
                Layout.fillWidth: true
                text: root.model.recapText
                size: 17
            }
        }
        Divider {}
        SummaryCard {
            Layout.fillWidth: true
            bullets: root.model.takeaways
        }
        Divider { visible: root.model.changes.length > 0 }
        ChangesCard {
            visible: root.model.changes.length > 0
            Layout.fillWidth: true
            rows: root.model.changes
        }
        Divider {}
        NextStepsCard {
            Layout.fillWidth: true
            title: "Next steps"
            actions: root.model.actions
        }
    }

    // Extra height stays below the content.
    Item { Layout.fillHeight: true }
}
