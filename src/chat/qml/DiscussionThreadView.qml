import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Chat

// A discussion thread on screen: the messages with day dividers and grouped rows, the error
// line, the mention picker and the composer, with the delete, report and block dialogs. The
// session and the project screen are this with their own thread.
Item {
    id: root
    required property DiscussionThreadModel model
    // The project thread: meetings in the picker, read-only composer, meeting links open.
    property bool showsMeetings: false

    // The message waiting for the delete confirmation.
    property string pendingDeleteId

    Accessible.role: Accessible.Pane
    Accessible.name: "Discussion"

    // The live stream runs while the thread is on screen (and the application in front).
    Binding {
        target: root.model
        property: "active"
        value: root.visible
    }

    DiscussionScreenModel {
        id: screen
        thread: root.model
        composerFocused: composer.composerFocused
        showsMeetings: root.showsMeetings
        onDraftRewritten: composer.moveCaretToEnd()
        onLastMessageIdChanged: if (lastMessageId !== "") afterLayout.restart()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list
            objectName: "discussionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.model.messages
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
            footer: Item { width: 1; height: 14 }
            readonly property real columnWidth: Math.min(680, width - 32)

            delegate: Item {
                id: entry
                required property int index
                required property string id
                required property string authorId
                required property string authorName
                required property string initials
                required property string createdAt
                required property bool isPending
                required property bool isMine
                required property bool canDelete
                required property var safetyMenu
                readonly property int revision: screen.revision // qmllint disable unqualified
                readonly property bool startsDay: revision >= 0 && screen.startsDay(index) // qmllint disable unqualified

                width: ListView.view.width
                implicitHeight: column.implicitHeight
                height: implicitHeight

                Column {
                    id: column
                    x: (entry.width - width) / 2
                    width: list.columnWidth // qmllint disable unqualified
                    SessionDiscussionDayDivider {
                        objectName: "discussionDayDivider"
                        visible: entry.startsDay
                        width: parent.width
                        height: visible ? implicitHeight : 0
                        label: entry.revision >= 0 ? screen.dayLabel(entry.index) : "" // qmllint disable unqualified
                    }
                    SessionDiscussionRow {
                        objectName: "discussionRow"
                        width: parent.width
                        height: implicitHeight
                        messageId: entry.id
                        mine: entry.isMine
                        pending: entry.isPending
                        authorName: entry.authorName
                        initials: entry.initials
                        authorUserId: entry.authorId
                        createdAt: entry.createdAt
                        grouped: entry.revision >= 0 && screen.isGrouped(entry.index) // qmllint disable unqualified
                        bodyText: entry.revision >= 0 ? screen.bodyText(entry.index, TovrinColor.dark) : "" // qmllint disable unqualified
                        bodyPlain: entry.revision >= 0 ? screen.bodyPlain(entry.index) : "" // qmllint disable unqualified
                        onLinkActivated: link => screen.activateLink(link) // qmllint disable unqualified

                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: (point) => root.openMenu(entry, point.position) // qmllint disable unqualified
                        }
                    }
                }
            }

            Text {
                objectName: "discussionEmptyText"
                visible: list.count === 0
                anchors.horizontalCenter: parent.horizontalCenter
                y: 80
                text: root.model.isLoading ? "Loading…" : "No messages yet"
                textFormat: Text.PlainText
                font: TovrinFont.font(14)
                color: TovrinColor.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            // Scrolls to the bottom of the last message, easing out over 0.2 s.
            function scrollToLast() {
                if (count === 0)
                    return
                const from = contentY
                positionViewAtEnd()
                const to = contentY
                if (Math.abs(to - from) < 1)
                    return
                contentY = from
                scrollToEnd.to = to
                scrollToEnd.restart()
            }
            // Kept at the bottom while the picker or the error line takes height from the list.
            property bool stickToEnd: true
            onContentYChanged: if (!scrollToEnd.running) stickToEnd = atYEnd
            onHeightChanged: if (stickToEnd) keepAtEnd.restart()

            // Both wait a turn so the rows are laid out first.
            Timer {
                id: afterLayout
                interval: 0
                onTriggered: list.scrollToLast()
            }
            Timer {
                id: keepAtEnd
                interval: 0
                onTriggered: list.positionViewAtEnd()
            }

            NumberAnimation {
                id: scrollToEnd
                target: list
                property: "contentY"
                duration: 200
                easing.type: Easing.OutQuad
            }
        }

        Text {
            objectName: "discussionStatus"
            visible: root.model.status !== ""
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            Layout.bottomMargin: 4
            text: root.model.status
            textFormat: Text.PlainText
            font: TovrinFont.font(12.5, Font.Medium)
            color: TovrinColor.systemRed
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        DiscussionMentionList {
            objectName: "discussionMentionList"
            visible: screen.hasMentionQuery
            Layout.fillWidth: true
            options: screen.mentionOptions
            showsMeetings: root.showsMeetings
            emptyText: screen.mentionEmptyText
            onChoose: index => screen.chooseMention(index)
        }

        DiscussionComposer {
            id: composer
            objectName: "discussionComposer"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 14
            Layout.topMargin: 6
            text: root.model.draft
            onEdited: typed => root.model.draft = typed
            maximumLength: root.model.draftLimit
            placeholder: screen.placeholder
            readOnly: !root.model.canPost
            canSend: screen.canSend
            onSubmitted: screen.submitDraft()
            onSendClicked: screen.sendNow()
        }
    }

    function openMenu(entry, position) {
        // Each entry sets its menu item's properties: text, symbol, role and what it runs.
        const deleteEntry = { text: "Delete for everyone", systemImage: "trash", destructive: true,
                              run: function () { root.pendingDeleteId = entry.id } }
        const safety = entry.safetyMenu.map(function (e) {
            return { text: e.title, systemImage: e.systemImage, run: function () { root.model.openSafetyAction(e.action, entry.id) } }
        })
        const items = (entry.canDelete ? [deleteEntry] : []).concat(safety)
        if (items.length === 0)
            return
        const menu = menuComponent.createObject(root)
        for (let i = 0; i < items.length; ++i)
            menu.addItem(menuItemComponent.createObject(menu.contentItem, items[i]))
        menu.closed.connect(function () { Qt.callLater(function () { menu.destroy() }) })
        const p = entry.mapToItem(root, position.x, position.y)
        menu.popup(root, p.x, p.y)
    }

    Component {
        id: menuComponent
        MacMenu {
            objectName: "discussionRowMenu"
        }
    }
    Component {
        id: menuItemComponent
        MacMenuItem {
            property string systemImage
            property var run: null
            objectName: "discussionMenu-" + text
            icon.source: DesignRules.iconUrl(systemImage)
            icon.width: 14
            icon.height: 14
            onTriggered: {
                const f = run
                if (typeof f === "function")
                    f()
            }
        }
    }

    DiscussionConfirmDialog {
        objectName: "discussionDeleteDialog"
        title: "Delete this message for everyone?"
        choices: [{ id: "delete", title: "Delete", destructive: true }]
        visible: root.pendingDeleteId !== ""
        onChosen: {
            const id = root.pendingDeleteId
            root.pendingDeleteId = ""
            if (id !== "")
                root.model.deleteMessage(id)
        }
        onDismissed: root.pendingDeleteId = ""
    }

    DiscussionSafetyDialogs {
        reportOpen: root.model.reportOpen
        blockOpen: root.model.blockOpen
        authorName: root.model.safetyAuthorName
        reasons: root.model.reportReasons
        notice: root.model.notice
        onReasonChosen: reason => root.model.reportOpenMessage(reason)
        onBlockConfirmed: root.model.blockOpenAuthor()
        onActionDismissed: root.model.dismissSafetyAction()
        onNoticeDismissed: root.model.dismissNotice()
    }
}
