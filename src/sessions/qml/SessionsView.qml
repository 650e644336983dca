import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Navigation
import Tovrin.Recorder
import Tovrin.Sessions

// qmllint disable unqualified
// (the inline components below reach the page through its id)

// The sessions page: every session of the account under "Today" and "Earlier", with a search,
// a type filter with counts, the status line of the capture roads, and the sheets of adding a
// session and of one session's actions. The home screen's Sessions tab (isRootTab) has a plus
// button in its title row; the pushed page draws its own top bar and tab bar.
Item {
    id: root
    required property SessionsViewModel model
    required property Navigator navigator
    property int pageKey: -1
    property string title: "Sessions"
    // Both sections as one list; rows are listed only while the page shows its sections.
    readonly property SessionSectionRowsModel sectionRows: root.model.rows
    // The card of unsaved in-window recordings, placed under the status line when given; it
    // decides itself whether it shows anything.
    property Component unsavedRecordingsCard: null

    readonly property real layoutScale: Math.max(0.88, Math.min(1, width / 430))

    Accessible.role: Accessible.Pane
    Accessible.name: "Sessions"

    function openSession(id, title) {
        root.navigator.open(root.navigator.destination(Destination.Session, id, "", title))
    }

    Connections {
        target: root.model
        function onSessionOpened(id, title) { root.openSession(id, title) }
        function onHomeTabRequested() { root.navigator.open(root.navigator.destination(Destination.Home)) }
    }
    Connections {
        target: root.model.capture
        function onCaptureActionChanged() {
            if (root.model.capture.captureAction !== "")
                purposePopup.open()
            else
                purposePopup.close()
        }
        function onShowFileImporterChanged() {
            if (root.model.capture.showFileImporter)
                root.model.capture.chooseImportFile()
        }
    }

    component SessionSectionLabel: Text {
        textFormat: Text.PlainText
        font.family: TovrinFont.font(12, Font.DemiBold).family
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
        font.capitalization: Font.AllUppercase
        color: TovrinColor.secondaryText
        Layout.fillWidth: true
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    component SessionEmptyCard: CardBackground {
        id: emptyCard
        property string title
        property string message
        cornerRadius: 20
        fill: TovrinColor.cardRaised
        border: TovrinColor.border
        Layout.fillWidth: true
        implicitHeight: emptyColumn.implicitHeight + 36
        ColumnLayout {
            id: emptyColumn
            x: 18
            y: 18
            width: emptyCard.width - 36
            spacing: 8
            Text {
                text: emptyCard.title
                textFormat: Text.PlainText
                font: TovrinFont.font(16, Font.DemiBold)
                color: TovrinColor.text
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                visible: emptyCard.message !== ""
                text: emptyCard.message
                textFormat: Text.PlainText
                font: TovrinFont.font(13.5, Font.Normal)
                color: TovrinColor.secondaryText
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }

    // One row of either section, with its piece of the section's card: the first row draws the
    // card's top (and, first of "Earlier", the section's heading above it), the last its bottom
    // and the gap after it, every other row the card's sides and the separator above it.
    component SessionListEntry: Item {
        id: entry
        required property int index
        required property string sessionId
        required property string title
        required property string metaText
        required property string accessibilityLabel
        required property int glyph
        required property string glyphSymbol
        required property string pillText
        required property string pillTone
        readonly property int todayCount: root.sectionRows.todayCount
        readonly property bool isToday: index < todayCount
        readonly property bool first: index === 0 || index === todayCount
        readonly property bool last: index === todayCount - 1 || index === root.sectionRows.count - 1
        readonly property bool headed: !isToday && first
        readonly property real headingHeight: headed ? earlierLabel.implicitHeight + 11 * root.layoutScale : 0
        readonly property real gapAfter: !last ? 0 : isToday ? 18 * root.layoutScale : 22
        width: ListView.view.width
        height: headingHeight + card.height + gapAfter
        // A row waiting to be reused is out of the view and of the accessibility tree.
        ListView.onPooled: entry.visible = false
        ListView.onReused: entry.visible = true

        SessionSectionLabel {
            id: earlierLabel
            objectName: entry.headed ? "sessionsEarlierLabel" : ""
            visible: entry.headed
            x: 24
            width: parent.width - 48
            text: "Earlier"
        }
        Item {
            id: card
            objectName: !entry.first ? "" : entry.isToday ? "sessionsTodayRows" : "sessionsEarlierRows"
            x: 24
            y: entry.headingHeight
            width: parent.width - 48
            height: (entry.first ? 4 : 0) + rowItem.height + (entry.last ? 4 : 0.5)
            // The section's whole card, cut to this row's piece of it.
            Item {
                anchors.fill: parent
                clip: true
                CardBackground {
                    cornerRadius: 20
                    fill: TovrinColor.cardRaised
                    border: TovrinColor.border
                    y: entry.first ? 0 : -2 * radius
                    width: parent.width
                    height: parent.height - y + (entry.last ? 0 : 2 * radius)
                }
            }
            SessionRow {
                id: rowItem
                objectName: "sessionRow"
                x: 16
                y: entry.first ? 4 : 0
                width: card.width - 28
                sessionId: entry.sessionId
                title: entry.title
                metaText: entry.metaText
                accessibilityLabel: entry.accessibilityLabel
                glyph: entry.glyph
                glyphSymbol: entry.glyphSymbol
                pillText: entry.pillText
                pillTone: entry.pillTone
                onOpen: root.model.openSession(entry.sessionId)
                onActions: root.model.presentSessionActions(entry.sessionId)
            }
            // The separator over this row, in the half point the row above leaves for it; drawn
            // by this row, so that its own piece of the card does not cover it.
            Rectangle {
                visible: !entry.first
                x: 16 + 56
                y: -height
                width: rowItem.width - 56
                height: 0.5
                color: TovrinColor.separator
            }
        }
    }


    component FilterChip: AbstractButton {
        id: chip
        property int filter: SessionsViewModel.All
        property string symbol
        property int number: 0
        readonly property bool selected: root.model.typeFilter === filter
        implicitHeight: 34
        leftPadding: 13
        rightPadding: 13
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.checkable: true
        Accessible.checked: selected
        Accessible.onPressAction: root.model.typeFilter = chip.filter
        onClicked: root.model.typeFilter = chip.filter
        background: Rectangle {
            radius: height / 2
            color: chip.selected ? TovrinColor.primaryAction : TovrinColor.softChip
        }
        contentItem: Row {
            spacing: 6
            TovrinIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: chip.symbol
                color: chip.selected ? TovrinColor.onPrimaryAction : TovrinColor.text
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                textFormat: Text.PlainText
                font: TovrinFont.font(13.5, Font.DemiBold)
                color: chip.selected ? TovrinColor.onPrimaryAction : TovrinColor.text
            }
            Text {
                objectName: "filterCount"
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.filter !== SessionsViewModel.All && chip.number > 0
                text: chip.number
                textFormat: Text.PlainText
                font: TovrinFont.font(12, Font.Medium)
                color: chip.selected ? TovrinColor.chipCountSelected : TovrinColor.secondaryText
            }
        }
    }

    // The pushed page's bar: back, the title "Sessions", add.
    component SessionsTopBar: RowLayout {
        id: bar
        signal back()
        signal add()
        CircleIconButton {
            objectName: "sessionsBack"
            systemName: "chevron.left"
            size: 42
            iconSize: 18
            accessibilityName: "Back"
            onClicked: bar.back()
        }
        Text {
            text: "Sessions"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font: TovrinFont.font(19, Font.DemiBold)
            color: TovrinColor.text
            Layout.fillWidth: true
        }
        CircleIconButton {
            objectName: "sessionsAdd"
            systemName: "plus"
            size: 42
            iconSize: 20
            accessibilityName: "Add"
            onClicked: bar.add()
        }
    }

    // The search field over the page's search text; its clear button empties it.
    component SessionsSearchBar: CardBackground {
        cornerRadius: 20
        fill: TovrinColor.cardRaised
        border: TovrinColor.border
        implicitHeight: 46
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            spacing: 14
            TovrinIcon {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                name: "magnifyingglass"
                color: TovrinColor.secondaryText
            }
            TextField {
                id: searchField
                objectName: "sessionsSearch"
                Layout.fillWidth: true
                background: Item {}
                padding: 0
                text: root.model.searchText
                placeholderText: "Search sessions"
                placeholderTextColor: TovrinColor.secondaryText
                font: TovrinFont.font(15.5, Font.Normal)
                color: TovrinColor.text
                selectionColor: TovrinColor.limeDark
                inputMethodHints: Qt.ImhNoPredictiveText
                Accessible.name: "Search sessions"
                onTextEdited: root.model.searchText = text
                TextLengthGuard { target: searchField; limit: searchLimit }
            }
            SearchShortcut { target: searchField }
            AbstractButton {
                objectName: "sessionsSearchClear"
                visible: root.model.searchText !== ""
                implicitWidth: 22
                implicitHeight: 22
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Clear session search"
                Accessible.onPressAction: root.model.searchText = ""
                onClicked: root.model.searchText = ""
                background: Item {}
                contentItem: TovrinIcon {
                    name: "xmark.circle.fill"
                    color: TovrinColor.searchClearGlyph
                }
            }
        }
    }

    // One chip per type, with its count, that sets the page's type filter.
    component SessionTypeFilterBar: Row {
        objectName: "sessionsTypeFilter"
        spacing: 8
        FilterChip { objectName: "filterAll"; filter: SessionsViewModel.All; symbol: "line.3.horizontal.decrease"; text: "All" }
        FilterChip {
            objectName: "filterLectures"; filter: SessionsViewModel.Lectures; symbol: "book"; text: "Lectures"
            number: root.model.lectureCount
        }
        FilterChip {
            objectName: "filterMeetings"; filter: SessionsViewModel.Meetings; symbol: "display"; text: "Meetings"
            number: root.model.meetingCount
        }
    }

    TovrinPageBackground { anchors.fill: parent }

    // The page scrolls as one list: its headings, search, filters and status lines are the
    // list's header, then one row of either section at a time, made as it scrolls into view.
    ListView {
        id: scroller
        objectName: "sessionsScroller"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: tabBar.visible ? tabBar.top : parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        model: root.sectionRows
        currentIndex: -1
        // A search that lists other sessions gives the rows that left to the ones that came.
        reuseItems: true
        delegate: SessionListEntry {}
        footer: Item { width: 1; height: 14 }
        header: Item {
            width: scroller.width
            height: page.implicitHeight
            ColumnLayout {
                id: page
                x: 24
                width: scroller.width - 48
                spacing: 0

                // The pushed page's own bar.
                SessionsTopBar {
                    visible: !root.model.isRootTab
                    Layout.fillWidth: true
                    Layout.topMargin: 3 * root.layoutScale
                    Layout.bottomMargin: 7 * root.layoutScale
                    onBack: root.navigator.dismiss(root.pageKey)
                    onAdd: addDialog.open()
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 22
                    Text {
                        text: "Sessions"
                        textFormat: Text.PlainText
                        font: TovrinFont.font(30 * root.layoutScale, Font.DemiBold)
                        color: TovrinColor.text
                        Layout.fillWidth: true
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    CircleIconButton {
                        objectName: "sessionsNew"
                        visible: root.model.isRootTab
                        systemName: "plus"
                        size: 44
                        iconSize: 20
                        fill: TovrinColor.cardRaised
                        border: TovrinColor.border
                        foreground: TovrinColor.text
                        accessibilityName: "New session"
                        onClicked: addDialog.open()
                    }
                }

                SessionsSearchBar {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 12 * root.layoutScale
                }

                SessionTypeFilterBar {
                    visible: root.model.signedIn && !root.model.isLoadingList
                    Layout.bottomMargin: 18 * root.layoutScale
                }

                CaptureStatusStrip {
                    objectName: "sessionsCaptureStatus"
                    visible: root.model.capture.captureStatusText !== ""
                    text: root.model.capture.captureStatusText
                    isBusy: root.model.capture.isUploadingAudio
                    Layout.fillWidth: true
                    Layout.bottomMargin: 14 * root.layoutScale
                }

                Loader {
                    objectName: "sessionsUnsavedCard"
                    active: root.unsavedRecordingsCard !== null
                    visible: active
                    sourceComponent: root.unsavedRecordingsCard
                    Layout.fillWidth: true
                    // The card hides itself while nothing waits: no gap then.
                    Layout.bottomMargin: (item as Item) && (item as Item).implicitHeight > 0 ? 14 * root.layoutScale : 0
                }

                CaptureStatusStrip {
                    objectName: "sessionsLoading"
                    visible: root.model.contentState === SessionsViewModel.Loading
                    text: "Loading your sessions."
                    isBusy: true
                    Layout.fillWidth: true
                    Layout.bottomMargin: 14 * root.layoutScale
                }
                SessionEmptyCard {
                    objectName: "sessionsSignedOut"
                    visible: root.model.contentState === SessionsViewModel.SignedOut
                    title: "Sign in to load sessions"
                    Layout.bottomMargin: 18 * root.layoutScale
                }
                SessionEmptyCard {
                    objectName: "sessionsNoMatch"
                    visible: root.model.contentState === SessionsViewModel.NoMatch
                    title: "No matching sessions"
                    Layout.bottomMargin: 18 * root.layoutScale
                }

                SessionSectionLabel {
                    objectName: "sessionsTodayLabel"
                    visible: root.model.contentState === SessionsViewModel.Sections && root.model.showsTodaySection
                    text: "Today"
                    Layout.bottomMargin: 10 * root.layoutScale
                }
                SessionEmptyCard {
                    objectName: "sessionsEmpty"
                    visible: root.model.contentState === SessionsViewModel.Sections && root.model.showsTodaySection
                             && root.model.todayCount === 0
                    title: "No sessions yet"
                    Layout.bottomMargin: 18 * root.layoutScale
                }
            }
        }
    }

    BottomNavBar {
        id: tabBar
        objectName: "sessionsTabBar"
        visible: !root.model.isRootTab
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        selected: AppTab.Sessions
        color: TovrinColor.bottomBarFill
        onHome: root.navigator.dismiss(root.pageKey)
        onProjects: root.navigator.open(root.navigator.destination(Destination.Projects))
    }

    SessionActionOverlay {
        objectName: "sessionActionSheet"
        anchors.fill: parent
        visible: root.model.hasActionSession
        model: root.model
        z: 5
    }

    // "Add a session": record or upload.
    Dialog {
        id: addDialog
        objectName: "addSessionDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 320
        padding: 18
        title: "Add a session"
        background: MacSheetBackground {}
        header: Text {
            text: addDialog.title
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.DemiBold)
            color: TovrinColor.text
            leftPadding: 18
            topPadding: 18
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        contentItem: ColumnLayout {
            spacing: 8
            MacButtonStyle {
                objectName: "addSessionRecord"
                text: "Record audio"
                Layout.fillWidth: true
                Accessible.name: text
                onClicked: { addDialog.close(); root.model.capture.beginCapture("record") }
            }
            MacButtonStyle {
                objectName: "addSessionUpload"
                text: "Upload audio"
                Layout.fillWidth: true
                Accessible.name: text
                onClicked: { addDialog.close(); root.model.capture.beginCapture("upload") }
            }
            MacButtonStyle {
                objectName: "addSessionCancel"
                kind: "secondary"
                text: "Cancel"
                Layout.fillWidth: true
                Accessible.name: text
                onClicked: addDialog.close()
            }
        }
    }

    Popup {
        id: purposePopup
        objectName: "capturePurposePopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        width: Math.min(480, (parent ? parent.width : 480) - 40)
        height: Math.min(implicitHeight, (parent ? parent.height : 420) - 40)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: MacSheetBackground {}
        contentItem: CapturePurposeSheet {
            objectName: "capturePurposeSheet"
            radius: 16
            action: root.model.capture.captureAction !== "" ? root.model.capture.captureAction : "record"
            onChoose: (purpose) => root.model.capture.choosePurpose(purpose)
            onCancel: root.model.capture.cancelPurpose()
        }
        onClosed: root.model.capture.purposeSheetDismissed()
    }

    // The delete or removal confirmation.
    Dialog {
        id: deleteAlert
        objectName: "sessionDeleteAlert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 360
        padding: 18
        visible: root.model.hasPendingDelete
        closePolicy: Popup.CloseOnEscape
        onClosed: root.model.cancelDelete()
        background: MacSheetBackground {}
        contentItem: ColumnLayout {
            spacing: 12
            Accessible.role: Accessible.AlertMessage
            Accessible.name: root.model.pendingDeleteTitle
            Text {
                objectName: "sessionDeleteTitle"
                text: root.model.pendingDeleteTitle
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.text
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                text: root.model.pendingDeleteMessage
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font: TovrinFont.font(13, Font.Normal)
                color: TovrinColor.secondaryText
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                spacing: 10
                Layout.alignment: Qt.AlignRight
                MacButtonStyle {
                    objectName: "sessionDeleteCancel"
                    kind: "secondary"
                    compact: true
                    text: "Cancel"
                    Accessible.name: text
                    onClicked: root.model.cancelDelete()
                }
                MacButtonStyle {
                    objectName: "sessionDeleteConfirm"
                    kind: "destructive"
                    compact: true
                    text: root.model.pendingDeleteButton
                    Accessible.name: text
                    onClicked: root.model.confirmDelete()
                }
            }
        }
    }

    // Every time the page comes on screen (a page pushed over it hides it).
    onVisibleChanged: if (visible) root.model.appear()
    Component.onCompleted: if (visible) root.model.appear()
}
