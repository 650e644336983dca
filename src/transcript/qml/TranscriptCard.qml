import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Controls as T
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Navigation
import Tovrin.Transcript

// A session's transcript: the header with the match count, the speaker filter and naming, the
// search bar and the rows, created as they scroll into view. The model holds every rule; the
// view tells it what it laid out and scrolls where it is asked to.
ColumnLayout {
    id: card
    required property TranscriptCardModel model

    objectName: "transcriptCard"
    spacing: 14

    // Comes on screen with its tab and page; covered, hidden or gone, its return button hides.
    PageLifecycle.onShown: card.model.appeared()
    PageLifecycle.onDisappeared: card.model.disappeared()
    Component.onDestruction: if (card.model) card.model.disappeared()

    // Header.
    RowLayout {
        Layout.fillWidth: true
        Text {
            text: "Transcript"
            textFormat: Text.PlainText
            font: TovrinFont.font(15, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { Layout.fillWidth: true }
        Text {
            objectName: "transcriptMatchCount"
            visible: card.model.searching
            text: card.model.matchCountText
            textFormat: Text.PlainText
            font: TovrinFont.font(12, Font.Normal)
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item {
            id: filter
            objectName: "transcriptSpeakerFilter"
            visible: card.model.speakerFilterNames.length > 0
            implicitWidth: Math.max(32, filterRow.implicitWidth)
            implicitHeight: 44
            RowLayout {
                id: filterRow
                anchors.centerIn: parent
                spacing: 5
                Text {
                    visible: card.model.selectedSpeaker !== ""
                    text: card.model.selectedSpeaker
                    textFormat: Text.PlainText
                    font: TovrinFont.font(12, Font.Normal)
                    color: TovrinColor.secondaryText
                }
                TovrinIcon {
                    name: "line.3.horizontal.decrease"
                    width: 14
                    height: 14
                    color: TovrinColor.secondaryText
                }
            }
            MacMenuTrigger {
                anchors.fill: parent
                label: "Filter transcript by speaker"
                items: function () {
                    const chosen = card.model.selectedSpeaker
                    const list = [{ title: "All speakers", systemImage: chosen === "" ? "checkmark" : "",
                                    action: function () { card.model.selectedSpeaker = "" } }]
                    const names = card.model.speakerFilterNames
                    for (let i = 0; i < names.length; ++i) {
                        const name = names[i]
                        list.push({ title: name, systemImage: chosen === name ? "checkmark" : "",
                                    action: function () { card.model.selectedSpeaker = name } })
                    }
                    return list
                }
            }
        }
        AbstractButton {
            id: namingButton
            objectName: "transcriptNamingButton"
            visible: card.model.canNameSpeakers
            implicitHeight: 44
            topPadding: 6
            bottomPadding: 6
            Accessible.role: Accessible.Button
            Accessible.name: card.model.namingButtonTitle
            Accessible.onPressAction: namingButton.clicked()
            background: null
            // The capsule, outlined on its inside; the whole 44-high rectangle takes the press.
            contentItem: Rectangle {
                implicitWidth: children[0].implicitWidth + 24
                implicitHeight: 32
                radius: height / 2
                color: "transparent"
                border.width: 0.8
                border.color: TovrinColor.transcriptChipBorder
                RowLayout {
                    anchors.centerIn: parent
                    spacing: 6
                    TovrinIcon {
                        name: "person.badge.plus"
                        width: 14
                        height: 14
                        color: TovrinColor.text
                    }
                    Text {
                        text: card.model.namingButtonTitle
                        textFormat: Text.PlainText
                        font: TovrinFont.font(13, Font.DemiBold)
                        color: TovrinColor.text
                    }
                }
            }
            onClicked: card.model.openSpeakerNames()
        }
    }

    // Search bar.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: Math.max(44, searchRow.implicitHeight + 24)
        radius: 14
        color: TovrinColor.card
        RowLayout {
            id: searchRow
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 12
            TovrinIcon {
                name: "magnifyingglass"
                width: 20
                height: 20
                color: TovrinColor.secondaryText
            }
            TextField {
                id: searchField
                objectName: "transcriptSearchField"
                Layout.fillWidth: true
                placeholderText: "Search transcript"
                placeholderTextColor: TovrinColor.secondaryText
                text: card.model.searchText
                font: TovrinFont.font(15, Font.Normal)
                color: TovrinColor.text
                background: null
                leftPadding: 0
                rightPadding: 0
                inputMethodHints: Qt.ImhNoPredictiveText
                Accessible.role: Accessible.EditableText
                Accessible.name: "Search transcript"
                onTextEdited: card.model.searchText = text
                onAccepted: card.model.submitSearch()
                TextLengthGuard { target: searchField; limit: searchLimit }
            }
            SearchShortcut { target: searchField }
            AbstractButton {
                id: clearButton
                objectName: "transcriptClearSearch"
                visible: card.model.searching
                implicitWidth: 24
                implicitHeight: 24
                Accessible.role: Accessible.Button
                Accessible.name: "Clear transcript search"
                Accessible.onPressAction: clearButton.clicked()
                background: null
                contentItem: Item {
                    TovrinIcon {
                        anchors.centerIn: parent
                        name: "xmark.circle.fill"
                        width: 17
                        height: 17
                        color: TovrinColor.clearGlyph
                    }
                }
                onClicked: card.model.clearSearch()
            }
        }
    }

    // Nothing to list: why, where the rows would be.
    Text {
        objectName: "transcriptEmptyText"
        Layout.fillWidth: true
        visible: card.model.emptyText !== ""
        text: card.model.emptyText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: TovrinFont.font(14.2, Font.Normal)
        color: TovrinColor.secondaryText
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.2 + 2
        topPadding: 15
        bottomPadding: 15
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // The rows.
    ListView {
        id: list
        objectName: "transcriptList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        spacing: 0
        boundsBehavior: Flickable.StopAtBounds
        model: card.model.rows
        delegate: TranscriptRowView {
            width: ListView.view.width
        }

        onHeightChanged: card.model.setViewportHeight(height)
        onContentYChanged: framesTimer.restart()
        onCountChanged: framesTimer.restart()
        onMovementStarted: card.model.userDragged()
        onDraggingChanged: if (dragging) card.model.userDragged()
        Component.onCompleted: card.model.setViewportHeight(height)

        // The frames of the rows laid out now, in the list's own coordinates.
        function reportFrames() {
            const frames = []
            const rows = list.contentItem.children
            for (let i = 0; i < rows.length; ++i) {
                const row = rows[i]
                if (!row.visible || !row.objectName.startsWith("transcriptRow-"))
                    continue
                const at = row.mapToItem(list, 0, 0)
                frames.push({ id: row.objectName.substring(14), top: at.y, bottom: at.y + row.height })
            }
            card.model.setRowFrames(frames)
        }

        // Once per turn, after the rows moved.
        Timer {
            id: framesTimer
            interval: 0
            onTriggered: list.reportFrames()
        }
        NumberAnimation {
            id: scrollAnimation
            target: list
            property: "contentY"
            duration: 220
            easing.type: Easing.InOutQuad
            onFinished: list.reportFrames()
        }
        Connections {
            target: card.model
            // A follow scroll under way stops once the user takes the list over.
            function onAutoFollowChanged() {
                if (!card.model.autoFollow)
                    scrollAnimation.stop()
            }
            function onScrollRequested(index: int, rowId: string) {
                scrollAnimation.stop()
                const from = list.contentY
                list.positionViewAtIndex(index, ListView.Center)
                const to = list.contentY
                if (Math.abs(to - from) < 0.5)
                    return
                list.contentY = from
                scrollAnimation.from = from
                scrollAnimation.to = to
                scrollAnimation.start()
            }
        }
    }

    // The speaker names sheet.
    Popup {
        objectName: "speakerNamesPopup"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // Takes the keyboard when it opens, so Escape reaches it.
        focus: true
        padding: 0
        width: 460
        height: Math.min(560, (parent ? parent.height : 560) - 40)
        visible: card.model.namesSheet !== null
        closePolicy: Popup.CloseOnEscape
        onClosed: if (card.model.namesSheet) card.model.namesSheet.cancel()
        // The shared sheet face: its edge shows on the black page.
        background: MacSheetBackground {}
        Loader {
            anchors.fill: parent
            active: card.model.namesSheet !== null
            sourceComponent: TranscriptSpeakerNamesSheet {
                model: card.model.namesSheet // qmllint disable unqualified
            }
        }
    }
}
