import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// Every shared control on one page. A fixture, not a test of its own: tst_designgallery loads
// it, renders it and makes every check (no warnings, sheet, buttons, search field, rows).
TovrinPageBackground {
    id: root
    width: 1000
    height: 760

    property int closeCount: 0
    property int menuChoice: 0
    property alias sheet: sheet
    property alias footerlessSheet: footerlessSheet

    RowLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 14

            Text { text: "Large title 34"; font: TovrinFont.tovrinStyle(TovrinFont.LargeTitle, Font.Bold); color: TovrinColor.text }
            Text { text: "Headline 17 · body"; font: TovrinFont.tovrinStyle(TovrinFont.Headline, Font.DemiBold); color: TovrinColor.text }
            Text { text: "Caption 12, secondary"; font: TovrinFont.tovrinStyle(TovrinFont.Caption); color: TovrinColor.secondaryText }

            Flow {
                spacing: 8
                Layout.preferredWidth: 420
                MacButtonStyle { objectName: "primaryButton"; text: "Save"; kind: "primary" }
                MacButtonStyle { text: "Cancel"; kind: "secondary" }
                MacButtonStyle { text: "Delete"; kind: "destructive" }
                MacButtonStyle { objectName: "disabledButton"; text: "Disabled"; enabled: false }
                MacButtonStyle { text: "Compact"; kind: "primary"; compact: true }
                MacButtonStyle { text: "Small"; kind: "secondary"; compact: true }
            }
            Row {
                spacing: 12
                TovrinSwitchTrack { objectName: "switchOff" }
                TovrinSwitchTrack { objectName: "switchOn"; on: true }
            }
            Flow {
                spacing: 8
                Layout.preferredWidth: 420
                CapsuleButton { title: "Start recording"; isPrimary: true }
                CapsuleButton { title: "Import audio" }
                CapsuleButton { objectName: "disabledCapsule"; title: "Unavailable"; enabled: false }
            }
            MacSearchField { objectName: "search"; prompt: "Search sessions"; text: "weekly"; Layout.preferredWidth: 300 }
            MacTextField { objectName: "titleField"; prompt: "Title"; Layout.preferredWidth: 300 }
            MacTextField { objectName: "notesField"; prompt: "Notes"; lines: [2, 4]; text: "Two lines at least,\nfour at most"; Layout.preferredWidth: 300 }

            CardBackground {
                objectName: "card"
                cornerRadius: 32
                Layout.preferredWidth: 420
                Layout.preferredHeight: 230
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 2
                    MacRow {
                        objectName: "selectedRow"
                        title: "Design review"
                        detail: "Today, 10:00"
                        isSelected: true
                        Layout.fillWidth: true
                        leading: MacInitial { name: "design"; size: 24 }
                        trailing: TovrinIcon { name: "chevron.right"; width: 12; height: 12; color: TovrinColor.secondaryText }
                    }
                    MacRow { objectName: "emptyDetailRow"; title: "Row with an empty detail"; detail: ""; Layout.fillWidth: true }
                    MacRow { objectName: "plainRow"; title: "Row without detail"; Layout.fillWidth: true }
                    RowLayout {
                        spacing: 10
                        MacInitial { objectName: "initial"; name: "  ada"; size: 40 }
                        MacInitial { name: ""; size: 40 }
                        Item {
                            implicitWidth: 24
                            implicitHeight: 24
                            TovrinIcon { anchors.fill: parent; name: "ellipsis.circle"; color: TovrinColor.text }
                            MacMenuTrigger {
                                id: trigger
                                objectName: "menuTrigger"
                                anchors.fill: parent
                                label: "More"
                                items: function () {
                                    return [
                                        { title: "Rename", systemImage: "pencil", action: function () { root.menuChoice = 1 } },
                                        null,
                                        { title: "Move to", systemImage: "folder", children: [] },
                                        { title: "Delete", systemImage: "no.such.symbol", action: function () { root.menuChoice = 3 } }
                                    ]
                                }
                            }
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 14

            MacSheet {
                id: sheet
                objectName: "sheet"
                title: "Share session"
                closeTitle: "Done"
                implicitWidth: 420
                Layout.preferredHeight: 250
                onClose: root.closeCount++
                MacEmptyText { anchors.fill: parent; text: "No one has access yet." }
                footer: [
                    Item { Layout.fillWidth: true },
                    MacButtonStyle { text: "Invite"; kind: "primary" }
                ]
            }
            MacSheet {
                id: footerlessSheet
                objectName: "footerlessSheet"
                title: "Without footer"
                closeTitle: "Cancel"
                implicitWidth: 420
                Item {
                    anchors.fill: parent
                    implicitHeight: 70
                    ChatRichText {
                        anchors.fill: parent
                        anchors.margins: 16
                        markdown: "A plain answer stays plain, selectable text."
                    }
                    MacSheetCloseButton { objectName: "closeButton" }
                }
            }
            RowLayout {
                spacing: 24
                TovrinMarkBars { Layout.preferredWidth: 48; Layout.preferredHeight: 54 }
                TovrinLogoMark { animated: false; Layout.preferredWidth: 48; Layout.preferredHeight: 54 }
                TovrinWorkingMark { paused: true; Layout.preferredWidth: 48; Layout.preferredHeight: 54 }
                TovrinMark { size: 20 }
                CompactWaveform {
                    Layout.preferredWidth: 150
                    Layout.preferredHeight: 28
                    levels: [0.1, 0.3, 0.6, 0.9, 0.5, 0.2, 0.05, 0.4, 0.8, 1.2, 0.7, 0.3, 0.15, 0.5, 0.65, 0.35, 0.2, 0.6, 0.9, 0.4, 0.25, 0.55, 0.75, 0.45]
                }
            }
            Row {
                spacing: 8
                Repeater {
                    model: [TovrinColor.lime, TovrinColor.limeDark, TovrinColor.paleLime, TovrinColor.paleYellow,
                            TovrinColor.paleLavender, TovrinColor.paleRose, TovrinColor.softChip, TovrinColor.card]
                    Rectangle { width: 30; height: 30; radius: 6; color: modelData; border.width: 0.5; border.color: TovrinColor.border }
                }
            }
            Text {
                text: Format.clock(3661) + " · " + Format.length(3660000)
                font: MacType.bodyMedium
                color: TovrinColor.text
            }
        }
    }
}
