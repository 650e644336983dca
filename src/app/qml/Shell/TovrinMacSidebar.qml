pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Tovrin.App
import Tovrin.Design
import Tovrin.Services

// The signed-in window's left column: header, Home and Calendar, the sessions, the projects
// and classes, the recording line and the account button. Its rules and its background work
// live in the view model.
SidebarPanel {
    id: root
    property TovrinMacSidebarModel model: TovrinMacSidebarModel {}
    // The settings panel opens from the account button.
    signal settingsRequested()

    // A font with letters set wider (or closer) apart.
    function spaced(base: font, spacing: real): font {
        const f = base
        f.letterSpacing = spacing
        return f
    }

    // Where a list scrolls to bring its row into view at the mode's place, or NaN when it
    // needs no animation (already there, or reduced motion: then it is there at once). The
    // list stays where it was; its reveal animates the 0.2 s on to the answer.
    function revealTarget(list: ListView, index: int, mode: int): real {
        const from = list.contentY
        list.positionViewAtIndex(index, mode)
        const to = list.contentY
        if (AppServices.reduceMotion || to === from)
            return NaN
        list.contentY = from
        return to
    }

    // A section's heading: a button that opens the section's whole page, and an optional add
    // button beside it.
    component SectionLabel: RowLayout {
        id: section
        property string title
        // The heading button's name for a screen reader, and the page it opens.
        property string openLabel
        property string addLabel
        property bool hasAdd: false
        signal open()
        signal add()
        spacing: 6
        Layout.fillWidth: true
        Layout.preferredHeight: 24
        Layout.topMargin: 22
        Layout.bottomMargin: 4
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        AbstractButton {
            id: heading
            objectName: section.objectName + "Button"
            Layout.fillWidth: true
            Layout.preferredHeight: 24
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            FocusRing { target: heading; radius: 6 }
            leftPadding: 6
            rightPadding: 6
            onClicked: section.open()
            Accessible.role: Accessible.Button
            Accessible.name: section.openLabel
            Accessible.onPressAction: section.open()
            // The rows' own hover and pressed looks.
            background: Rectangle {
                radius: 6
                color: heading.down ? TovrinColor.softChip
                     : heading.hovered ? TovrinColor.softChipHover
                     : "transparent"
            }
            contentItem: RowLayout {
                spacing: 4
                Text {
                    text: section.title.toUpperCase()
                    font: root.spaced(TovrinFont.font(11.5, Font.DemiBold), 0.9)
                    color: TovrinColor.sectionLabel
                }
                TovrinIcon {
                    objectName: "sectionChevron"
                    visible: heading.hovered
                    name: "chevron.right"
                    implicitWidth: 9
                    implicitHeight: 9
                    color: TovrinColor.sectionLabel
                }
                Item { Layout.fillWidth: true }
            }
        }
        AbstractButton {
            id: addButton
            objectName: "sectionAdd"
            visible: section.hasAdd
            hoverEnabled: true
            implicitWidth: 22
            implicitHeight: 22
            background: null
            focusPolicy: Qt.TabFocus
            FocusRing { target: addButton; radius: 6 }
            onClicked: section.add()
            Accessible.role: Accessible.Button
            Accessible.name: section.addLabel !== "" ? section.addLabel : "Add"
            Accessible.onPressAction: section.add()
            contentItem: Item {
                MacHoverTip {
                    anchors.fill: parent
                    shown: addButton.hovered
                    text: addButton.Accessible.name
                }
                TovrinIcon {
                    anchors.centerIn: parent
                    name: "plus"
                    implicitWidth: 13
                    implicitHeight: 13
                    color: TovrinColor.sectionAddGlyph
                }
            }
        }
    }

    component EmptyLine: Text {
        Layout.fillWidth: true
        Layout.preferredHeight: 30
        leftPadding: 10
        verticalAlignment: Text.AlignVCenter
        font: TovrinFont.font(12.5, Font.Normal)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: text === ""
    }

    // The column above the foot: its two lists share what height the window leaves and scroll
    // inside their share, down to a few rows each, so the foot (the recording line and the
    // account button) always shows at the window's bottom.
    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: foot.top
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 10
        spacing: 0

        // Header
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 44
            Layout.bottomMargin: 16
            RowLayout {
                spacing: 8
                Accessible.role: Accessible.StaticText
                Accessible.name: "Tovrin"
                TovrinLogoMark {
                    animated: false
                    Layout.preferredHeight: 18
                    Layout.preferredWidth: 18
                }
                Text {
                    text: "Tovrin"
                    font: root.spaced(TovrinFont.font(17, Font.DemiBold), -0.3)
                    color: TovrinColor.text
                }
            }
            Item { Layout.fillWidth: true }
            MacNotificationBell {
                objectName: "notificationBell"
                visible: root.model.isSignedIn
                inbox: AppServices.notificationInbox
            }
        }

        // Home and Calendar
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            MacSidebarRow {
                objectName: "homeRow"
                title: "Home"
                symbol: "house"
                isItem: false
                isSelected: root.model.homeSelected
                Layout.fillWidth: true
                onClicked: root.model.goHome()
            }
            MacSidebarRow {
                objectName: "calendarRow"
                title: "Calendar"
                symbol: "calendar"
                isItem: false
                isSelected: root.model.calendarSelected
                Layout.fillWidth: true
                onClicked: root.model.openCalendar()
            }
        }

        SectionLabel {
            objectName: "sessionsHeading"
            title: "Sessions"
            openLabel: "All sessions"
            onOpen: root.model.openAllSessions()
        }
        EmptyLine {
            objectName: "sessionsEmpty"
            visible: root.model.sessionsCount === 0
            text: root.model.sessionsEmptyText
        }
        ListView {
            id: sessionsList
            objectName: "sessionsList"
            visible: root.model.sessionsCount > 0
            clip: true
            spacing: 1
            boundsBehavior: Flickable.StopAtBounds
            model: root.model.sessionRows
            // The rows past the list's edge are made once the start's first screen is drawn: the
            // cache, and the row that starts right at the edge (a view makes the rows that start
            // up to and at its end).
            Binding on cacheBuffer { value: 0; when: AppServices.firstScreenPending }
            Binding on displayMarginEnd { value: -1; when: AppServices.firstScreenPending }
            Layout.fillWidth: true
            // Fills, so a low window narrows it down to its minimum (a list that does not fill
            // keeps its preferred height, and pushed the rows below it out of the window).
            Layout.fillHeight: true
            Layout.minimumHeight: visible ? root.model.sessionsMinHeight : 0
            Layout.preferredHeight: visible ? root.model.sessionsMaxHeight : 0
            Layout.maximumHeight: visible ? root.model.sessionsMaxHeight : 0
            // Drawn whenever rows lie past the list's share, not only while it scrolls: the
            // hidden rows are seen to be there.
            ScrollBar.vertical: ScrollBar {
                policy: sessionsList.contentHeight > sessionsList.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
            delegate: MacSidebarRow {
                id: sessionRow
                required property string key
                required property bool canPin
                required property bool canDelete
                required symbol
                required title
                required detail
                required tooltip
                required isNew
                required isLoading
                required isSelected
                required isPinned
                objectName: "sessionRow:" + sessionRow.key
                width: ListView.view.width
                hasPin: sessionRow.canPin
                hasDelete: sessionRow.canDelete
                onClicked: root.model.activate(sessionRow.key)
                onPinToggled: root.model.togglePin(sessionRow.key)
                onDeleteRequested: root.model.requestDelete(sessionRow.key)
            }
            ListTabOrder { view: sessionsList }
            HoverHandler {
                onHoveredChanged: root.model.pointerOnSessions = hovered
            }
            function reveal() {
                const index = root.model.sessionIndex(root.model.sessionToReveal)
                if (index >= 0)
                    sessionsScroll.reveal(root.revealTarget(sessionsList, index, ListView.Contain))
            }
            NumberAnimation {
                id: sessionsScroll
                objectName: "sessionsScroll"
                target: sessionsList
                property: "contentY"
                duration: 200
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                function reveal(to: real) {
                    sessionsScroll.stop()
                    if (isNaN(to))
                        return
                    sessionsScroll.to = to
                    sessionsScroll.start()
                }
            }
            Connections {
                target: root.model
                function onSessionToRevealChanged() { if (root.model.sessionToReveal !== "") sessionsList.reveal() }
            }
        }

        SectionLabel {
            objectName: "projectsHeading"
            title: "Projects & classes"
            openLabel: "All projects"
            onOpen: root.model.openAllProjects()
            addLabel: "New folder"
            hasAdd: true
            onAdd: if (root.model.creator) root.model.creator.beginCreate()
        }
        EmptyLine {
            objectName: "projectsEmpty"
            visible: root.model.projectsCount === 0
            text: root.model.projectsEmptyText
        }
        ListView {
            id: projectsList
            objectName: "projectsList"
            visible: root.model.projectsCount > 0
            clip: true
            spacing: 1
            boundsBehavior: Flickable.StopAtBounds
            model: root.model.projectRows
            Binding on cacheBuffer { value: 0; when: AppServices.firstScreenPending }
            Binding on displayMarginEnd { value: -1; when: AppServices.firstScreenPending }
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: visible ? root.model.projectsMinHeight : 0
            Layout.maximumHeight: visible ? root.model.projectsHeight : 0
            ScrollBar.vertical: ScrollBar {
                policy: root.model.projectsHeight > projectsList.height + 0.5 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
            ListTabOrder { view: projectsList }
            // One item per row: a lecture's add row or an item row, whichever the row's kind is.
            delegate: Item {
                id: slot
                required property string key
                required property int kind
                required property string itemId
                required property string classId
                required property string title
                required property string symbol
                required property string leading
                required property string tooltip
                required property bool isChild
                required property bool isSelected
                required property int disclosure
                required property bool isPinned
                required property bool canPin
                required property bool canDelete
                required property bool canDrag
                required property string dragPayload
                required property int rowHeight
                readonly property bool isAddRow: slot.kind === SidebarRowKind.ClassAdd
                width: ListView.view.width
                height: slot.rowHeight

                MacSidebarRow {
                    id: projectRow
                    objectName: slot.isAddRow ? "" : "projectRow:" + slot.key
                    visible: !slot.isAddRow
                    anchors.fill: parent
                    title: slot.title
                    symbol: slot.symbol
                    leading: slot.leading
                    tooltip: slot.tooltip
                    isChild: slot.isChild
                    isSelected: slot.isSelected
                    disclosure: slot.disclosure
                    isPinned: slot.isPinned
                    hasPin: slot.canPin
                    hasDelete: slot.canDelete
                    isDropTarget: slot.kind === SidebarRowKind.Lecture && root.model.dropTarget === slot.itemId
                    onClicked: root.model.activate(slot.key)
                    onPinToggled: root.model.togglePin(slot.key)
                    onDeleteRequested: root.model.requestDelete(slot.key)
                    onDisclosureToggled: root.model.toggleDisclosure(slot.key)

                    Drag.active: slot.canDrag && dragHandler.active
                    Drag.dragType: Drag.Automatic
                    Drag.supportedActions: Qt.MoveAction
                    Drag.mimeData: ({ "text/plain": slot.dragPayload })
                    DragHandler {
                        id: dragHandler
                        enabled: slot.canDrag
                        target: null
                    }
                    DropArea {
                        anchors.fill: parent
                        enabled: slot.canDrag
                        keys: ["text/plain"]
                        onEntered: root.model.dragEntered(slot.key)
                        onExited: root.model.dragExited(slot.key)
                        onDropped: function (drop) {
                            if (root.model.drop(slot.key, [drop.text]))
                                drop.accept(Qt.MoveAction)
                        }
                    }
                }
                Item {
                    objectName: slot.isAddRow ? "classAddRow:" + slot.classId : ""
                    visible: slot.isAddRow
                    anchors.fill: parent
                    Item {
                        width: 22
                        height: 20
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        TovrinIcon {
                            anchors.centerIn: parent
                            name: "plus"
                            implicitWidth: 11
                            implicitHeight: 11
                            color: TovrinColor.rowAddGlyph
                        }
                        MacMenuTrigger {
                            anchors.fill: parent
                            label: "Add a lecture to " + slot.title
                            items: function () {
                                return [
                                    { title: "Add saved lecture", systemImage: "plus", action: function () { root.model.addToClass(slot.classId, "addLecture") } },
                                    { title: "Record lecture", systemImage: "mic", action: function () { root.model.addToClass(slot.classId, "recordLecture") } },
                                    { title: "Upload audio", systemImage: "arrow.up.doc", action: function () { root.model.addToClass(slot.classId, "uploadAudio") } }
                                ]
                            }
                        }
                        HoverHandler { id: addHover }
                        MacHoverTip {
                            anchors.fill: parent
                            shown: addHover.hovered
                            text: "Add a lecture"
                        }
                    }
                }
            }
            function reveal() {
                const index = root.model.projectIndex(root.model.classToReveal)
                if (index >= 0)
                    projectsScroll.reveal(root.revealTarget(projectsList, index, ListView.Beginning))
            }
            NumberAnimation {
                id: projectsScroll
                objectName: "projectsScroll"
                target: projectsList
                property: "contentY"
                duration: 200
                easing.type: Easing.BezierSpline
                easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                function reveal(to: real) {
                    projectsScroll.stop()
                    if (isNaN(to))
                        return
                    projectsScroll.to = to
                    projectsScroll.start()
                }
            }
            Connections {
                target: root.model
                function onClassToRevealChanged() { if (root.model.classToReveal !== "") projectsList.reveal() }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 12
        }
    }

    ColumnLayout {
        id: foot
        objectName: "sidebarFoot"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10
        spacing: 0

        // The recording line, while a capture records.
        AbstractButton {
            id: recordingLine
            objectName: "recordingLine"
            visible: root.model.showsRecordingLine
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            background: null
            focusPolicy: Qt.TabFocus
            FocusRing { target: recordingLine; radius: 6 }
            onClicked: root.model.goHome()
            Accessible.role: Accessible.Button
            Accessible.name: root.model.recordingLine
            contentItem: RowLayout {
                spacing: 8
                Rectangle {
                    width: 8
                    height: 8
                    radius: 4
                    color: TovrinColor.systemRed
                }
                Text {
                    text: root.model.recordingLine
                    font: TovrinFont.font(12.5, Font.Medium)
                    color: TovrinColor.text
                }
            }
        }

        // The account button.
        AbstractButton {
            id: accountButton
            objectName: "accountButton"
            Layout.fillWidth: true
            hoverEnabled: true
            background: null
            leftPadding: 10
            rightPadding: 10
            topPadding: 8
            bottomPadding: 8
            focusPolicy: Qt.TabFocus
            FocusRing { target: accountButton; radius: 8 }
            onClicked: root.settingsRequested()
            Accessible.role: Accessible.Button
            Accessible.name: "Account and settings"
            Accessible.onPressAction: root.settingsRequested()
            MacHoverTip {
                anchors.fill: parent
                shown: accountButton.hovered
                text: "Settings (Ctrl+,)"
            }
            contentItem: RowLayout {
                spacing: 10
                Rectangle {
                    width: 20
                    height: 20
                    radius: 10
                    color: TovrinColor.primaryAction
                    Text {
                        anchors.centerIn: parent
                        text: root.model.avatarInitial
                        textFormat: Text.PlainText
                        font: TovrinFont.font(13, Font.DemiBold)
                        color: TovrinColor.onPrimaryAction
                    }
                }
                Text {
                    text: root.model.resolvedName
                    textFormat: Text.PlainText
                    font: TovrinFont.font(13, Font.DemiBold)
                    color: TovrinColor.text
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                TovrinIcon {
                    name: "gearshape"
                    implicitWidth: 13
                    implicitHeight: 13
                    color: TovrinColor.secondaryText
                }
            }
        }
    }

    // The one confirmation for deleting or leaving, made the first time one is asked for and
    // then kept.
    OnDemandLoader {
        address: "qrc:/Tovrin/App/SidebarDeletePopup.qml"
        wanted: root.model.deleteSheet !== null
        properties: ({ sidebar: root.model })
    }

    // Closed, the confirmation gives the keyboard back to the row whose menu asked for it. The
    // popup takes the focus as it is made, before its loader hands it out, so what counts as
    // inside is the popups' layer, which holds it from the start.
    FocusReturn {
        shown: root.model.deleteSheet !== null
        within: T.Overlay.overlay
    }

    // The new project or class sheet, made the first time it is asked for and then kept.
    OnDemandLoader {
        address: "qrc:/Tovrin/App/CreateProjectPopup.qml"
        wanted: root.model.creator !== null && root.model.creator.showCreate
        properties: ({ creator: root.model.creator })
    }
}
