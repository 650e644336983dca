import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrin.Chat
import Tovrin.Classes
import Tovrin.Design
import Tovrin.Navigation
import Tovrin.Projects

// The screen of one class: the header (back, the class title, the member button, options), the
// class page as the whole content, and beside it, always, the class tutor in the chat panel.
// Around it the project screen's information sheet, delete confirmation and alert, over the
// class's row. Every rule lives in the model; this view only lays it out.
Item {
    id: root
    required property ClassDetailViewModel model
    property Navigator navigator: null
    property int pageKey: -1
    // The lecture the class page shows first and follows (a lecture row of the sidebar).
    property string openLecture: ""
    // The window title the navigation stack reads.
    readonly property string title: root.model.projectScreen.shownTitle

    Accessible.role: Accessible.Pane
    Accessible.name: "Class: " + root.model.projectScreen.shownTitle

    function close() {
        if (root.navigator)
            root.navigator.dismiss(root.pageKey)
    }
    // Each showing marks the visit and refreshes the class's row; the refresh ends when the
    // screen is covered or goes.
    PageLifecycle.onShown: root.model.projectScreen.appeared()
    PageLifecycle.onDisappeared: root.model.projectScreen.disappeared()
    Connections {
        target: root.model.projectScreen
        function onDismissRequested() { root.close() }
    }

    TovrinPageBackground { anchors.fill: parent }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            objectName: "classContentColumn"
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The header.
            Rectangle {
                color: TovrinColor.background
                Layout.fillWidth: true
                implicitHeight: 44
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 0
                    AbstractButton {
                        objectName: "classBack"
                        implicitWidth: 30
                        implicitHeight: 30
                        hoverEnabled: true
                        Accessible.role: Accessible.Button
                        Accessible.name: root.model.backLabel
                        Accessible.onPressAction: root.model.back()
                        ToolTip.visible: hovered
                        ToolTip.delay: 600
                        ToolTip.text: "Back"
                        background: null
                        contentItem: Item {
                            TovrinIcon {
                                anchors.centerIn: parent
                                name: "chevron.left"
                                width: 14
                                height: 14
                                color: TovrinColor.text
                            }
                        }
                        onClicked: root.model.back()
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                    Text {
                        objectName: "classTitle"
                        text: root.model.projectScreen.shownTitle
                        textFormat: Text.PlainText
                        font: TovrinFont.font(13.5, Font.DemiBold)
                        color: TovrinColor.text
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.maximumWidth: Math.max(0, root.width - chatPanel.panelWidth - 160)
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Item { Layout.fillWidth: true }
                    ClassHeaderMembersButton {
                        count: root.model.projectScreen.memberCount
                        onClicked: root.model.runOption("members")
                    }
                    Item {
                        implicitWidth: 30
                        implicitHeight: 30
                        Layout.leftMargin: 4
                        TovrinIcon {
                            anchors.centerIn: parent
                            name: "ellipsis"
                            width: 16
                            height: 16
                            color: TovrinColor.text
                        }
                        MacMenuTrigger {
                            objectName: "classOptions"
                            anchors.fill: parent
                            label: "Class options"
                            // Built at every opening, so the entries follow the rights of that moment.
                            items: function () { return root.wrapActions(root.model.optionsItems()) }
                        }
                    }
                }
            }

            // The class page, the whole content.
            Flickable {
                id: scroller
                objectName: "classScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: classPage.implicitHeight + 18 + 24
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }

                ClassScreenWorkspace {
                    id: classPage
                    objectName: "classWorkspace"
                    x: 20
                    y: 18
                    width: scroller.width - 40
                    screen: root.model
                    navigator: root.navigator
                    pageKey: root.pageKey
                    openLecture: root.openLecture
                    viewportHeight: scroller.height
                }
            }
        }

        // The chat panel: the class tutor beside the class page.
        TovrinChatPanel {
            id: chatPanel
            panelName: "classSidePanel"
            availableWidth: root.width
            ClassScreenTutor {
                anchors.fill: parent
                screen: root.model
                page: root.model.page
            }
        }
    }

    // Menu entries call back into the model by their action names.
    function wrapActions(list) {
        return list.map(function (entry) {
            if (entry === null || entry === undefined)
                return null
            const copy = { title: entry.title, systemImage: entry.systemImage }
            if (Array.isArray(entry.children))
                copy.children = root.wrapActions(entry.children)
            else
                copy.action = function () { root.model.runOption(entry.action) }
            return copy
        })
    }

    // The information sheet, the delete confirmation and the alert, with the class's words.
    ProjectDetailSheets {
        model: root.model.projectScreen
        host: root
        deleteTitle: root.model.deleteTitle
        deleteMessage: root.model.deleteMessage
        deleteButton: root.model.deleteButton
    }
}
