import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Sessions

// qmllint disable unqualified
// (the inline components below reach the sheet through its id)

// The panel over the sessions page's lower edge with one session's actions: a menu (rename,
// share, delete or remove from my list) or a one-field form, and one message line. While the
// model is busy every control is inert. Nothing posts on-screen keyboard frames on a desktop,
// so the bottom inset stays 10.
Item {
    id: sheet
    required property SessionsViewModel model
    readonly property real keyboardInset: 10


    // The backdrop closes the sheet while idle.
    Rectangle {
        objectName: "sessionActionBackdrop"
        anchors.fill: parent
        color: TovrinColor.scrim
        MouseArea {
            anchors.fill: parent
            enabled: !sheet.model.isSessionActionBusy
            onClicked: sheet.model.closeSessionActions()
        }
    }

    component SessionActionSheetButton: AbstractButton {
        id: button
        property string symbol
        property color tint
        // The disc behind the glyph: a faint share of the tint.
        property color tintFill
        property bool isEnabled: true
        enabled: isEnabled
        implicitHeight: 62
        Layout.fillWidth: true
        focusPolicy: Qt.TabFocus
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.onPressAction: if (button.enabled) button.clicked()
        background: Rectangle {
            radius: 18
            color: TovrinColor.cardRaised
            border.width: 0.85
            border.color: TovrinColor.actionButtonEdge
        }
        contentItem: RowLayout {
            spacing: 13
            Rectangle {
                Layout.leftMargin: 12
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                radius: 19
                color: button.isEnabled ? button.tintFill : TovrinColor.actionDiscOff
                TovrinIcon {
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    name: button.symbol
                    color: button.isEnabled ? button.tint : TovrinColor.actionGlyphOff
                }
            }
            Text {
                text: button.text
                textFormat: Text.PlainText
                font: TovrinFont.font(15.5, Font.DemiBold)
                color: button.isEnabled ? TovrinColor.text : TovrinColor.actionTextOff
                Layout.fillWidth: true
            }
            TovrinIcon {
                Layout.rightMargin: 12
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                name: "chevron.right"
                color: button.isEnabled ? TovrinColor.actionChevron : TovrinColor.actionChevronOff
            }
        }
    }

    component SessionActionForm: ColumnLayout {
        id: form
        property string title
        property string fieldTitle
        property string placeholder
        property string text
        property string submitTitle
        property bool emailField: false
        signal edited(string text)
        signal submit()
        spacing: 12
        Layout.fillWidth: true
        Text {
            text: form.title
            textFormat: Text.PlainText
            font: TovrinFont.font(15.8, Font.DemiBold)
            color: TovrinColor.text
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        ColumnLayout {
            spacing: 7
            Layout.fillWidth: true
            Text {
                text: form.fieldTitle
                textFormat: Text.PlainText
                font: TovrinFont.font(12, Font.Medium)
                color: TovrinColor.secondaryText
            }
            TextField {
                id: field
                objectName: "sessionActionField"
                Layout.fillWidth: true
                implicitHeight: 48
                leftPadding: 14
                rightPadding: 14
                text: form.text
                placeholderText: form.placeholder
                placeholderTextColor: TovrinColor.secondaryText
                font: TovrinFont.font(15.5, Font.Normal)
                color: TovrinColor.text
                readOnly: sheet.model.isSessionActionBusy
                inputMethodHints: form.emailField ? (Qt.ImhEmailCharactersOnly | Qt.ImhNoPredictiveText) : Qt.ImhNone
                Accessible.name: form.fieldTitle
                background: Rectangle {
                    radius: 17
                    color: TovrinColor.cardRaised
                    border.width: 0.9
                    border.color: TovrinColor.actionFieldEdge
                }
                onTextEdited: form.edited(text)
                onAccepted: if (!sheet.model.isSessionActionBusy) form.submit()
                Component.onCompleted: focusTimer.start()
                Timer {
                    id: focusTimer
                    interval: 220
                    onTriggered: field.forceActiveFocus()
                }
                TextLengthGuard { target: field; limit: lineLimit }
            }
        }
        AbstractButton {
            id: submitButton
            objectName: "sessionActionSubmit"
            Layout.fillWidth: true
            implicitHeight: 48
            enabled: !sheet.model.isSessionActionBusy
            focusPolicy: Qt.TabFocus
            text: form.submitTitle
            Accessible.role: Accessible.Button
            Accessible.name: sheet.model.isSessionActionBusy ? "Working..." : form.submitTitle
            Accessible.onPressAction: if (submitButton.enabled) form.submit()
            onClicked: form.submit()
            background: Rectangle {
                radius: height / 2
                color: TovrinColor.actionSubmitFill
                border.width: 0.9
                border.color: TovrinColor.actionSubmitEdge
            }
            contentItem: Item {
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    TovrinSpinner {
                        objectName: "sessionActionSpinner"
                        visible: sheet.model.isSessionActionBusy
                        running: visible
                        width: 20
                        height: 20
                        padding: 0
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: sheet.model.isSessionActionBusy ? "Working..." : form.submitTitle
                        textFormat: Text.PlainText
                        font: TovrinFont.font(15, Font.DemiBold)
                        color: TovrinColor.text
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }

    Rectangle {
        id: panel
        objectName: "sessionActionPanel"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: sheet.keyboardInset
        height: column.implicitHeight + 10 + 22
        radius: 30
        color: TovrinColor.actionPanelFill
        border.width: 1
        border.color: TovrinColor.actionPanelEdge
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.model.actionTitle
        // Clicks on the panel stay on it.
        MouseArea { anchors.fill: parent }

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 18
            anchors.rightMargin: 18
            anchors.topMargin: 10
            spacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 2
                implicitWidth: 42
                implicitHeight: 4
                radius: 2
                color: TovrinColor.actionGrabber
            }

            RowLayout {
                spacing: 13
                Layout.fillWidth: true
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 42
                    implicitHeight: 42
                    radius: 21
                    color: TovrinColor.actionTitleDisc
                    border.width: 0.9
                    border.color: TovrinColor.actionTitleDiscEdge
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        name: sheet.model.actionIsShared ? "person.2" : "doc.text"
                        color: TovrinColor.limeDark
                    }
                }
                ColumnLayout {
                    spacing: 5
                    Layout.fillWidth: true
                    Text {
                        objectName: "sessionActionTitle"
                        text: sheet.model.actionTitle
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 18 * 0.82
                        font: TovrinFont.font(18, Font.DemiBold)
                        color: TovrinColor.text
                        Layout.fillWidth: true
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Text {
                        objectName: "sessionActionMeta"
                        text: sheet.model.actionMetaText
                        textFormat: Text.PlainText
                        font: TovrinFont.font(13, Font.Normal)
                        color: TovrinColor.secondaryText
                        Layout.fillWidth: true
                    }
                }
                AbstractButton {
                    objectName: "sessionActionClose"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 32
                    implicitHeight: 32
                    enabled: !sheet.model.isSessionActionBusy
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Close"
                    Accessible.onPressAction: if (enabled) sheet.model.closeSessionActions()
                    onClicked: sheet.model.closeSessionActions()
                    background: Rectangle {
                        radius: 16
                        color: TovrinColor.cardRaised
                        border.width: 0.8
                        border.color: TovrinColor.actionCloseEdge
                    }
                    contentItem: Item {
                        TovrinIcon {
                            anchors.centerIn: parent
                            width: 12
                            height: 12
                            name: "xmark"
                            color: TovrinColor.secondaryText
                        }
                    }
                }
            }

            ColumnLayout {
                objectName: "sessionActionMenu"
                visible: sheet.model.actionMode === SessionsViewModel.Menu
                spacing: 9
                Layout.fillWidth: true
                SessionActionSheetButton {
                    objectName: "sessionActionRename"
                    symbol: "pencil"
                    text: "Rename"
                    tint: TovrinColor.limeDark
                    tintFill: TovrinColor.actionDiscLime
                    isEnabled: sheet.model.canManageAction && !sheet.model.isSessionActionBusy
                    onClicked: sheet.model.showRename()
                }
                SessionActionSheetButton {
                    objectName: "sessionActionShare"
                    symbol: "person.badge.plus"
                    text: "Share"
                    tint: TovrinColor.limeDark
                    tintFill: TovrinColor.actionDiscLime
                    isEnabled: sheet.model.canManageAction && !sheet.model.isSessionActionBusy
                    onClicked: sheet.model.showShare()
                }
                SessionActionSheetButton {
                    objectName: "sessionActionDelete"
                    symbol: "trash"
                    text: sheet.model.canManageAction ? "Delete" : "Remove from my list"
                    tint: TovrinColor.systemRed
                    tintFill: TovrinColor.actionDiscRed
                    isEnabled: (sheet.model.canManageAction || sheet.model.canRemoveAction)
                               && !sheet.model.isSessionActionBusy
                    onClicked: sheet.model.requestDelete()
                }
            }

            Loader {
                Layout.fillWidth: true
                active: sheet.model.actionMode === SessionsViewModel.Rename
                visible: active
                sourceComponent: SessionActionForm {
                    objectName: "sessionRenameForm"
                    title: "Rename session"
                    fieldTitle: "Session title"
                    placeholder: "Session title"
                    text: sheet.model.renameTitle
                    submitTitle: "Save title"
                    onEdited: (value) => sheet.model.renameTitle = value
                    onSubmit: sheet.model.submitRename()
                }
            }
            Loader {
                Layout.fillWidth: true
                active: sheet.model.actionMode === SessionsViewModel.Share
                visible: active
                sourceComponent: SessionActionForm {
                    objectName: "sessionShareForm"
                    title: "Share session"
                    fieldTitle: "Email"
                    placeholder: "teammate@example.com"
                    text: sheet.model.shareEmail
                    submitTitle: "Share"
                    emailField: true
                    onEdited: (value) => sheet.model.shareEmail = value
                    onSubmit: sheet.model.submitShare()
                }
            }

            Text {
                objectName: "sessionActionMessage"
                visible: sheet.model.actionMessage !== ""
                text: sheet.model.actionMessage
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                lineHeight: 1.15
                font: TovrinFont.font(12.5, Font.Normal)
                color: sheet.model.canManageAction ? TovrinColor.secondaryText : TovrinColor.systemRed
                Layout.fillWidth: true
                Layout.topMargin: -2
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
