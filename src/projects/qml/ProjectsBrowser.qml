import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// The body of the projects page, scrolling as one: the title with the create button, the
// search field, the kind chips, then the status card, the matching rows (made as they scroll
// into view) or the empty state.
ProjectRowsCard {
    id: list
    objectName: "projectsBrowser"
    required property ProjectsBrowserModel browser
    property bool hasStatus: false
    property string status
    property bool isBusy: false
    // The pushed page's back button above the title.
    property bool showsBack: false
    property real bottomInset: 0
    signal back()
    signal create()

    // A list hands the keyboard to its current row whenever its rows are set or change under it;
    // while the user searches, the keyboard stays in the search field of the header.
    property bool searchHasKeys: false

    model: list.hasStatus ? null : list.browser.rows
    Accessible.role: Accessible.List
    Accessible.name: "Projects"

    // The header, rows and footer are components of the list: the linter of this Qt does not
    // see the list's id from them, though the engine does.
    // qmllint disable unqualified
    header: Item {
        width: list.width
        implicitHeight: top.implicitHeight
        height: implicitHeight

        ColumnLayout {
            id: top
            x: list.sidePadding
            width: list.width - 2 * list.sidePadding
            spacing: 0

            AbstractButton {
                objectName: "projectsBack"
                visible: list.showsBack
                Layout.leftMargin: -12
                implicitWidth: 44
                implicitHeight: 44
                padding: 0
                focusPolicy: Qt.TabFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Back"
                Accessible.onPressAction: list.back()
                contentItem: Item {
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        name: "chevron.left"
                        color: TovrinColor.text
                    }
                }
                onClicked: list.back()
            }

            RowLayout {
                Layout.topMargin: 8
                Layout.bottomMargin: 22
                Layout.fillWidth: true
                Text {
                    text: "Projects"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(30, Font.DemiBold)
                    color: TovrinColor.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item { Layout.fillWidth: true }
                CircleIconButton {
                    objectName: "projectsCreate"
                    systemName: "plus"
                    iconSize: 19
                    fill: TovrinColor.primaryAction
                    border: "transparent"
                    foreground: TovrinColor.onPrimaryAction
                    accessibilityName: "Create project"
                    onClicked: list.create()
                }
            }

            ProjectsSearchBar {
                id: searchBar
                objectName: "projectsSearchBar"
                Layout.fillWidth: true
                Layout.bottomMargin: 14
                text: list.browser.query
                onTextChanged: list.browser.query = text
                onTypingChanged: if (typing) list.searchHasKeys = true
                Keys.onTabPressed: event => { list.searchHasKeys = false; event.accepted = false }
                Keys.onBacktabPressed: event => { list.searchHasKeys = false; event.accepted = false }
                Connections {
                    target: list
                    function onCurrentItemChanged() {
                        if (list.searchHasKeys)
                            searchBar.focusField()
                    }
                }
            }

            SidewaysRow {
                objectName: "projectsFilters"
                Layout.fillWidth: true
                Layout.bottomMargin: 22
                implicitHeight: chips.implicitHeight
                contentWidth: chips.implicitWidth
                Row {
                    id: chips
                    spacing: 6
                    Repeater {
                        model: list.browser.filterTitles
                        AbstractButton {
                            id: chip
                            required property string modelData
                            required property int index
                            readonly property bool selected: list.browser.filter === chip.index
                            objectName: "projectsFilter_" + chip.modelData
                            text: chip.modelData
                            leftPadding: 16
                            rightPadding: 16
                            implicitWidth: implicitContentWidth + leftPadding + rightPadding
                            implicitHeight: 44
                            focusPolicy: Qt.TabFocus
                            Accessible.role: Accessible.Button
                            Accessible.name: chip.text
                            Accessible.checkable: true
                            Accessible.checked: chip.selected
                            Accessible.selected: chip.selected
                            onClicked: list.browser.filter = chip.index
                            contentItem: Text {
                                text: chip.text
                                textFormat: Text.PlainText
                                font: TovrinFont.font(15, chip.selected ? Font.DemiBold : Font.Normal)
                                color: chip.selected ? TovrinColor.text : TovrinColor.secondaryText
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                radius: height / 2
                                color: chip.selected ? TovrinColor.cardRaised : "transparent"
                            }
                        }
                    }
                }
            }

            ProjectStatusCard {
                visible: list.hasStatus
                Layout.topMargin: 12
                Layout.fillWidth: true
                text: list.status
                isBusy: list.isBusy
            }

            ColumnLayout {
                objectName: "projectsEmptyState"
                visible: !list.hasStatus && list.count === 0
                Layout.fillWidth: true
                Layout.topMargin: 48
                Layout.bottomMargin: 48
                spacing: 12
                TovrinIcon {
                    objectName: "projectsEmptyIcon"
                    name: list.browser.emptyIcon
                    color: TovrinColor.secondaryText
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    Layout.alignment: Qt.AlignHCenter
                }
                Text {
                    objectName: "projectsEmptyTitle"
                    text: list.browser.emptyTitle
                    textFormat: Text.PlainText
                    font: TovrinFont.font(17, Font.DemiBold)
                    color: TovrinColor.text
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                AbstractButton {
                    id: emptyAction
                    objectName: "projectsEmptyAction"
                    text: list.browser.emptyActionTitle
                    padding: 12
                    Layout.alignment: Qt.AlignHCenter
                    focusPolicy: Qt.TabFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: emptyAction.text
                    Accessible.onPressAction: emptyAction.clicked()
                    contentItem: Text {
                        text: emptyAction.text
                        textFormat: Text.PlainText
                        font: TovrinFont.font(15, Font.DemiBold)
                        color: TovrinColor.text
                        opacity: emptyAction.down ? 0.6 : 1
                    }
                    onClicked: {
                        if (list.browser.emptyActionClearsSearch)
                            list.browser.clearQuery()
                        else
                            list.create()
                    }
                }
            }
        }
    }

    footer: Item {
        width: list.width
        height: 14 + list.bottomInset
    }
    // qmllint enable unqualified
}
