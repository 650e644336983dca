import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Sessions
import Tovrin.Design

// One session of the sessions page: its kind mark, title and second line, the status pill,
// and the actions button (also the row's context menu).
Item {
    id: row
    required property string sessionId
    required property string title
    required property string metaText
    required property string accessibilityLabel
    required property int glyph
    required property string glyphSymbol
    required property string pillText
    required property string pillTone
    signal open()
    signal actions()

    implicitHeight: 72

    function toneColor(tone) {
        switch (tone) {
        case "paleRose": return TovrinColor.paleRose
        case "paleYellow": return TovrinColor.paleYellow
        case "paleLavender": return TovrinColor.paleLavender
        }
        return TovrinColor.softChip
    }

    RowLayout {
        anchors.fill: parent
        spacing: 12

        AbstractButton {
            id: main
            objectName: "sessionRowOpen"
            Layout.fillWidth: true
            Layout.fillHeight: true
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: row.accessibilityLabel
            Accessible.onPressAction: row.open()
            onClicked: row.open()
            background: Item {}
            contentItem: RowLayout {
                spacing: 14
                Rectangle {
                    Layout.preferredWidth: 42
                    Layout.preferredHeight: 42
                    radius: 21
                    color: row.glyph === SessionSectionRowsModel.Shared ? TovrinColor.sessionSharedFill
                         : row.glyph === SessionSectionRowsModel.Lecture ? TovrinColor.sessionLectureFill : TovrinColor.softChip
                    Accessible.ignored: true
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        name: row.glyphSymbol
                        color: row.glyph === SessionSectionRowsModel.Shared ? TovrinColor.sessionSharedGlyph
                             : row.glyph === SessionSectionRowsModel.Lecture ? TovrinColor.limeDark : TovrinColor.sessionGlyph
                    }
                }
                ColumnLayout {
                    spacing: 3
                    Layout.fillWidth: true
                    Text {
                        objectName: "sessionRowTitle"
                        text: row.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: TovrinFont.font(16, Font.DemiBold)
                        color: TovrinColor.text
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "sessionRowMeta"
                        text: row.metaText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: TovrinFont.font(13, Font.Normal)
                        color: TovrinColor.secondaryText
                        Layout.fillWidth: true
                    }
                }
            }
        }

        Rectangle {
            objectName: "sessionRowPill"
            visible: row.pillText !== ""
            Layout.preferredWidth: pill.implicitWidth + 16
            Layout.preferredHeight: pill.implicitHeight + 8
            radius: height / 2
            color: row.toneColor(row.pillTone)
            Accessible.role: Accessible.StaticText
            Accessible.name: row.pillText
            Text {
                id: pill
                anchors.centerIn: parent
                text: row.pillText
                textFormat: Text.PlainText
                font: TovrinFont.font(11.5, Font.DemiBold)
                color: TovrinColor.text
            }
        }

        AbstractButton {
            objectName: "sessionRowActions"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 44
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: "Session actions"
            Accessible.onPressAction: row.actions()
            onClicked: row.actions()
            background: Item {}
            contentItem: Item {
                TovrinIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: "ellipsis"
                    color: TovrinColor.secondaryText
                }
            }
        }
    }

    // The context menu's one entry.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: contextMenu.popup()
    }
    MacMenu {
        id: contextMenu
        MacMenuItem {
            text: "Session actions"
            icon.name: "ellipsis.circle"
            onTriggered: row.actions()
        }
    }
}
