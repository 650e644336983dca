pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Chat

// One timeline entry: a badge or thumbnail, title, subtitle and cleaned detail line. A meeting
// opens in the project; any other entry opens a sheet with its full text (and whole image).
Item {
    id: row

    required property string badge
    required property string title
    required property string subtitle
    required property string detail
    required property string displayDetail
    required property bool isMeeting
    required property string imagePath
    property bool canRemove: false
    property bool isBusy: false
    property AccountSession account: null
    property bool showContent: false
    signal open()
    signal remove()

    implicitHeight: layout.implicitHeight
    implicitWidth: 400

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 10

        AbstractButton {
            id: main
            objectName: "timelineRowMain"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            topPadding: 9
            bottomPadding: 9
            leftPadding: 0
            rightPadding: 0
            focusPolicy: Qt.TabFocus
            Accessible.role: Accessible.Button
            Accessible.name: (row.isMeeting ? "Open meeting " : "Open ") + row.title
            Accessible.onPressAction: main.clicked()
            background: Item {}
            onClicked: {
                if (row.isMeeting)
                    row.open()
                else
                    row.showContent = true
            }
            contentItem: RowLayout { // qmllint disable deferred-property-id
                spacing: 10
                Item {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 26
                    implicitHeight: 26
                    ProjectFileImage {
                        anchors.fill: parent
                        visible: row.imagePath !== ""
                        path: row.imagePath
                        name: row.title
                        thumbnailSide: 26
                        account: row.account
                    }
                    Rectangle {
                        objectName: "timelineBadge"
                        anchors.fill: parent
                        visible: row.imagePath === ""
                        radius: 13
                        color: row.badge === "F" ? TovrinColor.accent
                             : TovrinColor.memoryBadgeFill
                        Text {
                            anchors.centerIn: parent
                            text: row.badge
                            textFormat: Text.PlainText
                            font: TovrinFont.font(11, Font.DemiBold)
                            color: row.badge === "F" ? TovrinColor.onAccent : TovrinColor.text
                        }
                    }
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    Text {
                        text: row.title
                        textFormat: Text.PlainText
                        font: MacType.bodyMedium
                        color: TovrinColor.text
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        visible: row.subtitle !== ""
                        text: row.subtitle
                        textFormat: Text.PlainText
                        font: MacType.detail
                        color: TovrinColor.secondaryText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "timelineRowDetail"
                        visible: row.displayDetail !== ""
                        text: row.displayDetail
                        textFormat: Text.PlainText
                        font: TovrinFont.font(12.5)
                        color: TovrinColor.secondaryText
                        lineHeightMode: Text.FixedHeight
                        lineHeight: 12.5 * 1.25 + 2
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                TovrinIcon {
                    objectName: "timelineRowChevron"
                    visible: row.isMeeting
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 7
                    Layout.leftMargin: 6
                    width: 11
                    height: 11
                    name: "chevron.right"
                    color: TovrinColor.secondaryText
                    opacity: 0.72
                }
            }
        }

        AbstractButton {
            id: removeButton
            objectName: "timelineRowRemove"
            visible: row.canRemove
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 11
            implicitWidth: 22
            implicitHeight: 22
            enabled: !row.isBusy
            opacity: row.isBusy ? 0.52 : 1
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: "Remove from project"
            Accessible.role: Accessible.Button
            Accessible.name: "Remove " + row.title + " from project"
            Accessible.onPressAction: row.remove()
            background: Rectangle {
                radius: 11
                color: TovrinColor.softChip
            }
            contentItem: Item {
                TovrinIcon {
                    anchors.centerIn: parent
                    width: 10
                    height: 10
                    name: "minus"
                    color: TovrinColor.secondaryText
                }
            }
            onClicked: row.remove()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.leftMargin: 36
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: TovrinColor.memoryRowDivider
    }

    Popup {
        id: contentPopup
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(620, parent ? parent.width - 40 : 620)
        height: Math.min(560, parent ? parent.height - 40 : 560)
        modal: true
        padding: 0
        readonly property bool wanted: row.showContent
        onWantedChanged: wanted ? open() : close()
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: row.showContent = false
        background: MacSheetBackground {}
        contentItem: MacSheet {
            objectName: "timelineContentSheet"
            title: row.title
            closeTitle: "Done"
            onClose: row.showContent = false
            ScrollView {
                anchors.fill: parent
                contentWidth: availableWidth
                ScrollBar.vertical.policy: ScrollBar.AsNeeded
                ColumnLayout {
                    width: parent.width
                    spacing: 12
                    Item { implicitHeight: 12 }
                    Text {
                        visible: row.subtitle !== ""
                        text: row.subtitle
                        textFormat: Text.PlainText
                        font: MacType.detail
                        color: TovrinColor.secondaryText
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                    }
                    // Made by address: Qt 6.4's Loader refuses a component declared in this
                    // file (a bound component made in the loader's own context).
                    // Made by address: Qt 6.4's Loader refuses a component declared in this
                    // file (a bound component made in the loader's own context).
                    Loader {
                        readonly property bool wanted: row.imagePath !== "" && row.showContent
                        visible: wanted
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        function showPreview() {
                            if (wanted)
                                setSource("qrc:/Tovrin/Chat/ProjectFileImage.qml",
                                          { path: row.imagePath, name: row.title, account: row.account })
                            else
                                source = ""
                        }
                        onWantedChanged: showPreview()
                        Component.onCompleted: showPreview()
                    }
                    TextEdit {
                        objectName: "timelineContentText"
                        readOnly: true
                        selectByMouse: true
                        text: row.detail !== "" ? row.detail : "No preview"
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.Wrap
                        font: MacType.body
                        color: row.detail !== "" ? TovrinColor.text : TovrinColor.secondaryText
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        Layout.bottomMargin: 24
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }
        }
    }
}
