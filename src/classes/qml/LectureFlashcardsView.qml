pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// The Flashcards tab of a lecture's study page: the review pass card by card with its four
// ratings, the summary when the pass is through, the whole deck on demand, the rebuild from the
// notes, and the states of a deck being written, failed or not loaded yet. Everything it shows
// lives in the session's flashcards model; the host gives the session, that model and the notes
// version, and places the tab (scrolling, outer margins). A change of the session or the notes
// version asks the model to load again.
Item {
    id: tab
    property string sessionId
    property LectureFlashcardsModel model: null
    property string notesVersion
    property bool confirmRebuild: false

    readonly property string loadKey: sessionId + "|" + notesVersion
    readonly property var ratings: [
        { value: "again", title: "Again", fill: TovrinColor.paleRose },
        { value: "hard", title: "Hard", fill: TovrinColor.paleYellow },
        { value: "good", title: "Good", fill: TovrinColor.paleLavender },
        { value: "easy", title: "Easy", fill: TovrinColor.paleLime }
    ]

    implicitWidth: 560
    implicitHeight: column.implicitHeight

    function load() {
        if (tab.model && tab.sessionId !== "")
            tab.model.startLoadIfNeeded(tab.sessionId, tab.notesVersion)
    }
    onLoadKeyChanged: load()
    onModelChanged: load()
    Component.onCompleted: load()

    component KindBadge: Rectangle {
        id: kindBadge
        property string badge
        property bool examHint
        implicitWidth: badgeText.implicitWidth + 14
        implicitHeight: badgeText.implicitHeight + 6
        radius: height / 2
        color: kindBadge.examHint ? TovrinColor.paleYellow : TovrinColor.softChip
        Text {
            id: badgeText
            anchors.centerIn: parent
            text: kindBadge.badge
            textFormat: Text.PlainText
            font.pixelSize: 10
            font.bold: true
            font.letterSpacing: 0.3
            color: TovrinColor.text
        }
    }

    Column {
        id: column
        width: tab.width
        spacing: 16

        // Top row: indicator and options menu at the trailing edge.
        RowLayout {
            width: parent.width
            spacing: 10
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            TovrinSpinner {
                objectName: "flashcardsSpinner"
                visible: tab.model !== null && tab.model.loading
                running: visible
                palette.dark: TovrinColor.secondaryText
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
            }
            LectureStudyOptionsButton {
                objectName: "flashcardOptions"
                label: "Flashcard options"
                items: function () {
                    const browsing = tab.model !== null && tab.model.browsing
                    return [
                        {
                            title: browsing ? "Review due cards" : "Browse all cards",
                            systemImage: browsing ? "rectangle.on.rectangle.angled" : "list.bullet",
                            action: function () { if (tab.model) tab.model.browsing = !tab.model.browsing }
                        },
                        {
                            title: "Rebuild from notes",
                            systemImage: "arrow.clockwise",
                            enabled: !(tab.model !== null && tab.model.loading),
                            action: function () { tab.confirmRebuild = true }
                        }
                    ]
                }
            }
        }

        Text {
            objectName: "flashcardCounts"
            width: parent.width
            visible: text !== ""
            text: tab.model ? tab.model.countsLine : ""
            textFormat: Text.PlainText
            font: TovrinFont.font(12)
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "flashcardMessage"
            width: parent.width
            visible: text !== ""
            text: tab.model ? tab.model.message : ""
            textFormat: Text.PlainText
            font: TovrinFont.font(15)
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // Review: the card on show.
        Column {
            id: review
            objectName: "flashcardReview"
            readonly property var card: tab.model ? tab.model.current : ({})
            width: parent.width
            spacing: 12
            visible: tab.model !== null && tab.model.form === LectureFlashcardsModel.Review

            RowLayout {
                width: parent.width
                spacing: 8
                KindBadge {
                    badge: review.card.badge || ""
                    examHint: review.card.examHint === true
                }
                Text {
                    visible: text !== ""
                    text: review.card.topic || ""
                    textFormat: Text.PlainText
                    font: TovrinFont.font(12)
                    color: TovrinColor.secondaryText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.maximumWidth: review.width * 0.6
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "flashcardPosition"
                    text: tab.model ? tab.model.positionText : ""
                    textFormat: Text.PlainText
                    font: TovrinFont.font(12)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            AbstractButton {
                id: face
                objectName: "flashcardFace"
                width: parent.width
                implicitHeight: faceColumn.implicitHeight + 44
                Accessible.role: Accessible.Button
                Accessible.name: review.card.front || ""
                Accessible.onPressAction: face.clicked()
                onClicked: if (tab.model) tab.model.flipped = !tab.model.flipped

                background: Rectangle {
                    radius: 18
                    color: TovrinColor.card
                    border.width: 1
                    border.color: TovrinColor.separator
                }
                contentItem: Item {}
                Column {
                    id: faceColumn
                    x: 22
                    y: 22
                    width: face.width - 44
                    spacing: 14
                    LectureStudyText {
                        width: parent.width
                        text: review.card.front || ""
                        size: 20
                        weight: Font.DemiBold
                    }
                    Rectangle {
                        visible: tab.model !== null && tab.model.flipped
                        width: parent.width
                        height: 1
                        color: TovrinColor.separator
                    }
                    LectureStudyText {
                        id: backText
                        objectName: "flashcardBack"
                        visible: tab.model !== null && tab.model.flipped
                        width: parent.width
                        text: review.card.back || ""
                        size: 17
                        opacity: visible ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.InOutQuad } }
                    }
                }
            }

            MacButtonStyle {
                objectName: "flashcardShowAnswer"
                visible: tab.model !== null && !tab.model.flipped
                text: "Show answer"
                onClicked: if (tab.model) tab.model.flipped = true
            }

            Row {
                objectName: "flashcardRatings"
                visible: tab.model !== null && tab.model.flipped
                width: parent.width
                spacing: 8
                Repeater {
                    id: ratingRows
                    model: tab.ratings
                    delegate: AbstractButton {
                        id: ratingButton
                        required property var modelData
                        objectName: "flashcardRate-" + modelData.value
                        // Equal widths across the row.
                        width: (parent.width - 8 * (ratingRows.count - 1)) / Math.max(1, ratingRows.count)
                        implicitHeight: ratingColumn.implicitHeight + 20
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.title
                        Accessible.onPressAction: ratingButton.clicked()
                        onClicked: if (tab.model) tab.model.startRate(tab.sessionId, ratingButton.modelData.value)
                        background: Rectangle {
                            radius: 12
                            color: ratingButton.modelData.fill
                            opacity: ratingButton.down ? 0.8 : 1
                        }
                        contentItem: Item {}
                        Column {
                            id: ratingColumn
                            anchors.centerIn: parent
                            spacing: 2
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: ratingButton.modelData.title
                                textFormat: Text.PlainText
                                font: TovrinFont.font(15, Font.DemiBold)
                                color: TovrinColor.text
                            }
                            Text {
                                objectName: "flashcardCaption-" + ratingButton.modelData.value
                                anchors.horizontalCenter: parent.horizontalCenter
                                // Redrawn whenever the card on show or its progress changes.
                                text: tab.model && review.card.id !== undefined
                                      ? tab.model.intervalLabel(ratingButton.modelData.value) : ""
                                textFormat: Text.PlainText
                                font: TovrinFont.font(11)
                                color: TovrinColor.secondaryText
                            }
                        }
                    }
                }
            }
        }

        // Summary: the pass is through.
        Rectangle {
            objectName: "flashcardSummary"
            visible: tab.model !== null && tab.model.form === LectureFlashcardsModel.Summary
            width: parent.width
            implicitHeight: summaryColumn.implicitHeight + 36
            height: implicitHeight
            radius: 16
            color: TovrinColor.card
            Column {
                id: summaryColumn
                x: 18
                y: 18
                width: parent.width - 36
                spacing: 10
                Text {
                    width: parent.width
                    text: tab.model ? tab.model.summaryTitle : ""
                    textFormat: Text.PlainText
                    font: TovrinFont.font(17, Font.DemiBold)
                    color: TovrinColor.text
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    width: parent.width
                    visible: text !== ""
                    text: tab.model ? tab.model.nextReviewLine : ""
                    textFormat: Text.PlainText
                    font: TovrinFont.font(15)
                    color: TovrinColor.secondaryText
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    visible: text !== ""
                    text: tab.model ? tab.model.freshLine : ""
                    textFormat: Text.PlainText
                    font: TovrinFont.font(15)
                    color: TovrinColor.secondaryText
                    wrapMode: Text.Wrap
                }
                Row {
                    spacing: 8
                    MacButtonStyle {
                        objectName: "flashcardStudy"
                        text: tab.model ? tab.model.studyTitle : ""
                        onClicked: if (tab.model) tab.model.startNew()
                    }
                    MacButtonStyle {
                        objectName: "flashcardBrowse"
                        kind: "secondary"
                        text: "Browse all cards"
                        onClicked: if (tab.model) tab.model.browsing = true
                    }
                }
            }
        }

        // Browse: every card of the deck, each a block of the tab's stack.
        Repeater {
            model: tab.model !== null && tab.model.form === LectureFlashcardsModel.Browse ? tab.model.cards : null
            delegate: Rectangle {
                id: block
                required property string cardId
                required property string front
                required property string back
                required property string topic
                required property string badge
                required property bool examHint
                property bool expanded: false
                objectName: "flashcardBrowse-" + cardId
                width: column.width
                height: blockColumn.implicitHeight + 24
                radius: 12
                color: TovrinColor.card
                Column {
                    id: blockColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    AbstractButton {
                        id: disclosure
                        width: parent.width
                        implicitHeight: labelRow.implicitHeight
                        Accessible.role: Accessible.Button
                        Accessible.name: block.front
                        Accessible.onPressAction: disclosure.clicked()
                        onClicked: block.expanded = !block.expanded
                        contentItem: Item {}
                        RowLayout {
                            id: labelRow
                            width: parent.width
                            spacing: 8
                            TovrinIcon {
                                name: "chevron.right"
                                color: TovrinColor.secondaryText
                                rotation: block.expanded ? 90 : 0
                                Layout.preferredWidth: 10
                                Layout.preferredHeight: 10
                                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                                Layout.topMargin: 4
                            }
                            KindBadge {
                                badge: block.badge
                                examHint: block.examHint
                                Layout.alignment: Qt.AlignTop
                            }
                            Text {
                                Layout.fillWidth: true
                                text: block.front
                                textFormat: Text.PlainText
                                font: TovrinFont.font(15, Font.Medium)
                                color: TovrinColor.text
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                    LectureStudyText {
                        visible: block.expanded
                        width: parent.width
                        text: block.back
                        size: 15
                    }
                    Text {
                        visible: block.expanded && block.topic !== ""
                        width: parent.width
                        text: block.topic
                        textFormat: Text.PlainText
                        font: TovrinFont.font(11)
                        color: TovrinColor.secondaryText
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        // The empty deck.
        Text {
            objectName: "flashcardWriting"
            width: parent.width
            visible: tab.model !== null && tab.model.form === LectureFlashcardsModel.Writing
            text: "Writing flashcards from your notes and exam hints\u2026"
            textFormat: Text.PlainText
            font: TovrinFont.font(15)
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MacButtonStyle {
            objectName: "flashcardRetry"
            visible: tab.model !== null && tab.model.form === LectureFlashcardsModel.Failed
            kind: "secondary"
            text: "Try again"
            onClicked: if (tab.model) tab.model.startLoad(tab.sessionId, false)
        }
        Text {
            objectName: "flashcardNotLoaded"
            width: parent.width
            visible: tab.model !== null && tab.model.form === LectureFlashcardsModel.NotLoaded
            text: "Loading\u2026"
            textFormat: Text.PlainText
            font: TovrinFont.font(15)
            color: TovrinColor.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    LectureStudyConfirmDialog {
        objectName: "flashcardRebuildConfirm"
        visible: tab.confirmRebuild
        title: "Rebuild flashcards?"
        confirmTitle: "Rebuild"
        confirmEnabled: !(tab.model !== null && tab.model.loading)
        onConfirmed: if (tab.model) tab.model.startLoad(tab.sessionId, true)
        onDismissed: tab.confirmRebuild = false
    }
}
