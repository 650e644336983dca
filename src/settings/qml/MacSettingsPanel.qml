import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Services
import Tovrin.Settings

// The settings panel: the navigation of pages on the left, the selected page's pane on the
// right and the application's version under the navigation. Every change of page discards the
// shown pane with all its state and builds the new one from scratch.
Item {
    id: panel
    objectName: "settingsPanel"
    // "Tovrin for Linux " and the version; filled by whoever places the panel.
    property string appVersion: ""
    // What the panes are made from.
    required property SettingsServices services
    readonly property string pageName: MacSettings.pageName
    // The pane now shown (for tests and focus).
    readonly property Item pane: paneLoader.item as Item
    // The page the shown pane was built for; set only when a pane is built.
    property string shownPage: ""

    Accessible.role: Accessible.Dialog
    Accessible.name: "Settings"

    // The first page's navigation row: Tab goes to it from the panel itself (which takes the
    // focus as it opens) and from the close button, Backtab from it to the close button, so the
    // keyboard stays in the open panel.
    property Item firstRow: null
    readonly property bool holdsFocusItself: panel.activeFocus && !frame.activeFocus && !closeButton.activeFocus
    Keys.onTabPressed: function (event) {
        if (panel.holdsFocusItself && panel.firstRow)
            panel.firstRow.forceActiveFocus(Qt.TabFocusReason)
        else
            event.accepted = false
    }
    Keys.onBacktabPressed: function (event) {
        if (panel.holdsFocusItself)
            closeButton.forceActiveFocus(Qt.BacktabFocusReason)
        else
            event.accepted = false
    }

    // The shadow: black at 0.16, blurred over 28 points, 12 points below the panel. The GPU
    // draws it as a shader effect; the software renderer draws no shader effects, so there the
    // design system's soft shadow draws the same blur once per size. Only the one in use is made:
    // the shader effect's blur opens an OpenGL context and compiles its shaders as it is made,
    // which on the software renderer held the panel's first opening for some 130 ms.
    readonly property bool softwareScene: GraphicsInfo.api === GraphicsInfo.Software
    Rectangle {
        id: shadowShape
        anchors.fill: parent
        radius: 14
        color: TovrinColor.background
        visible: false
    }
    Loader {
        anchors.fill: shadowShape
        // By address, once the window says what draws it.
        source: panel.softwareScene || GraphicsInfo.api === GraphicsInfo.Unknown
                ? "" : "qrc:/Tovrin/Settings/MacSettingsGpuShadow.qml"
        onLoaded: item.source = shadowShape
    }
    TovrinSoftShadow {
        objectName: "settingsPaintedShadow"
        visible: panel.softwareScene
        x: -reach
        y: -reach
        width: panel.width + 2 * reach
        height: panel.height + 2 * reach
        reach: 28 + 12
        shapeRadius: 14
        blur: 28
        offsetY: 12
        color: TovrinColor.shadow
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 14
        color: TovrinColor.background
        // The shadow is lost on the black page: the edge keeps the panel apart from it.
        border.width: 1
        border.color: TovrinColor.edge
        clip: true

        RowLayout {
            anchors.fill: parent
            anchors.margins: 1
            spacing: 0

            // The navigation column.
            Item {
                id: nav
                objectName: "settingsNav"
                Layout.preferredWidth: 228
                Layout.fillHeight: true

                // The sidebar's own fill, rounded on the panel's side only.
                Rectangle {
                    anchors.fill: parent
                    radius: 13
                    color: TovrinColor.sidebarFill
                }
                Rectangle {
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.right: parent.right
                    width: 16
                    color: TovrinColor.sidebarFill
                }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0

                    Flickable {
                        id: navScroll
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        contentWidth: width
                        contentHeight: navColumn.implicitHeight + 18
                        boundsBehavior: Flickable.StopAtBounds

                        Column {
                            id: navColumn
                            x: 12
                            y: 6
                            width: navScroll.width - 24
                            spacing: 0

                            Repeater {
                                model: MacSettings.groups
                                delegate: ColumnLayout {
                                    id: group
                                    required property var modelData
                                    required property int index
                                    spacing: 0
                                    width: parent.width

                                    Text {
                                        text: group.modelData.title
                                        textFormat: Text.PlainText
                                        font: TovrinFont.font(12)
                                        color: TovrinColor.secondaryText
                                        Layout.leftMargin: 10
                                        Layout.rightMargin: 10
                                        Layout.topMargin: 18
                                        Layout.bottomMargin: 6
                                        Accessible.role: Accessible.Heading
                                        Accessible.name: text
                                    }
                                    Column {
                                        Layout.fillWidth: true
                                        Repeater {
                                            model: group.modelData.pages
                                            delegate: MacSettingsNavRow {
                                                id: navRow
                                                required property var modelData
                                                required property int index
                                                objectName: "navRow-" + modelData.id
                                                width: parent.width
                                                pageId: modelData.id
                                                title: modelData.title
                                                icon: modelData.icon
                                                isSelected: MacSettings.pageName === modelData.id
                                                onActivated: MacSettings.selectPageNamed(pageId)
                                                Component.onCompleted: if (group.index === 0 && navRow.index === 0) panel.firstRow = navRow // qmllint disable unqualified
                                                Keys.onBacktabPressed: function (event) {
                                                    if (panel.firstRow === navRow)
                                                        closeButton.forceActiveFocus(Qt.BacktabFocusReason)
                                                    else
                                                        event.accepted = false
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }

                    TextEdit {
                        objectName: "settingsFooter"
                        text: "Tovrin for Linux " + panel.appVersion
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        font: TovrinFont.font(11.5)
                        color: TovrinColor.secondaryText
                        selectedTextColor: TovrinColor.onPrimaryAction
                        selectionColor: TovrinColor.primaryAction
                        wrapMode: TextEdit.Wrap
                        Layout.fillWidth: true
                        Layout.leftMargin: 22
                        Layout.rightMargin: 22
                        Layout.topMargin: 14
                        Layout.bottomMargin: 14
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            Rectangle {
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                color: TovrinColor.separator
            }

            // The pane area.
            Item {
                id: paneArea
                Layout.fillWidth: true
                Layout.fillHeight: true
                readonly property bool legal: panel.isLegal(panel.shownPage)

                Flickable {
                    id: paneScroll
                    objectName: "settingsPaneScroll"
                    anchors.fill: parent
                    visible: !paneArea.legal
                    clip: true
                    contentWidth: width
                    contentHeight: paneHolder.height + 72
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                    Item {
                        id: paneHolder
                        x: 40
                        y: 32
                        width: Math.min(720, paneScroll.width - 80)
                        height: panel.pane && !paneArea.legal ? panel.pane.implicitHeight : 0
                    }
                }
                Item {
                    id: legalHolder
                    anchors.fill: parent
                    visible: paneArea.legal
                }

                Loader {
                    id: paneLoader
                    parent: paneArea.legal ? legalHolder : paneHolder
                    width: parent ? parent.width : 0
                    height: paneArea.legal && parent ? parent.height : (item ? (item as Item).implicitHeight : 0)
                }
            }
        }
    }

    // The outline, drawn inside the rounded edge over everything else.
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: TovrinColor.border
    }

    Item {
        id: closeButton
        objectName: "settingsCloseButton"
        width: 28
        height: 28
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 14
        anchors.rightMargin: 14
        Accessible.role: Accessible.Button
        Accessible.name: "Close settings"
        Accessible.onPressAction: MacSettings.closePanel()
        activeFocusOnTab: true
        Keys.onSpacePressed: MacSettings.closePanel()
        Keys.onReturnPressed: MacSettings.closePanel()
        Keys.onEnterPressed: MacSettings.closePanel()
        Keys.onTabPressed: function (event) {
            if (panel.firstRow)
                panel.firstRow.forceActiveFocus(Qt.TabFocusReason)
            else
                event.accepted = false
        }
        FocusRing { target: closeButton; radius: width / 2 }

        TovrinIcon {
            anchors.centerIn: parent
            width: 13
            height: 13
            name: "xmark"
            color: TovrinColor.secondaryText
        }
        MouseArea {
            id: closeMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: MacSettings.closePanel()
        }
        ToolTip.visible: closeMouse.containsMouse
        ToolTip.delay: 600
        ToolTip.text: "Close (Esc)"
    }

    function isLegal(id: string): bool {
        switch (id) {
        case "terms": case "privacy": case "cookies": case "refunds": case "copyright": case "accessibility":
            return true
        default:
            return false
        }
    }

    // Each pane is made by address, so only the shown pane's file and what it imports load (the
    // legal pages bring in the graphical effects and the web view's loader).
    function paneAddress(id: string): string {
        switch (id) {
        case "account": return "qrc:/Tovrin/Settings/MacAccountSettings.qml"
        case "calendars": return "qrc:/Tovrin/Settings/MacCalendarSettings.qml"
        case "notifications": return "qrc:/Tovrin/Settings/MacNotificationSettings.qml"
        case "recording": return "qrc:/Tovrin/Settings/MacRecordingSettings.qml"
        case "help": return "qrc:/Tovrin/Settings/MacHelpSettings.qml"
        default: return panel.isLegal(id) ? "qrc:/Tovrin/Settings/MacLegalPage.qml" : ""
        }
    }

    // Each page change starts the pane over, also between two legal pages.
    function rebuild() {
        paneLoader.source = ""
        paneScroll.contentY = 0
        panel.shownPage = panel.pageName
        const address = panel.paneAddress(panel.pageName)
        if (address === "")
            return
        if (panel.isLegal(panel.pageName))
            paneLoader.setSource(address, { pageId: panel.pageName })
        else if (panel.pageName === "help")
            paneLoader.setSource(address)
        else
            paneLoader.setSource(address, { services: panel.services })
    }
    onPageNameChanged: rebuild()
    Component.onCompleted: rebuild()
}
