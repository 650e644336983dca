import QtQuick
import Tovrin.Meetings
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design

// The calendar page: the title with Refresh, the agenda of meetings by day and the month card
// whose grid picks the day the agenda starts from. Everything it shows comes from its model.
Item {
    id: page
    required property UpcomingMeetingsViewModel model

    Accessible.role: Accessible.Pane
    Accessible.name: "Calendar"

    onWidthChanged: if (width > 0) page.model.pageWidth = width
    Component.onCompleted: if (width > 0) page.model.pageWidth = width

    Shortcut {
        sequence: "Ctrl+R"
        onActivated: page.model.refresh()
    }

    TovrinPageBackground { anchors.fill: parent }

    Flickable {
        id: scroller
        objectName: "calendarScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 28
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        // 28 of inset on each side of a column at most 1000 wide (insets included), centred in
        // the page: the inset is measured from the column's edge, not from the content's.
        ColumnLayout {
            id: column
            x: (scroller.width - Math.min(1000, scroller.width)) / 2 + 28
            width: Math.min(1000, scroller.width) - 56
            spacing: 0

            // Header
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                Layout.bottomMargin: 22
                Text {
                    text: "Calendar"
                    textFormat: Text.PlainText
                    font: TovrinFont.font(28, Font.DemiBold)
                    color: TovrinColor.text
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item { Layout.fillWidth: true }
                Item {
                    objectName: "refreshSpinner"
                    visible: page.model.showsSpinner
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    TovrinSpinner {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        running: parent.visible
                    }
                }
                MacCalendarHoverStyle {
                    objectName: "refreshButton"
                    visible: !page.model.showsSpinner
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    cornerRadius: 7
                    help: "Refresh"
                    onClicked: page.model.refresh()
                    contentItem: Item {
                        TovrinIcon {
                            anchors.centerIn: parent
                            width: 13
                            height: 13
                            name: "arrow.clockwise"
                            color: TovrinColor.secondaryText
                        }
                    }
                }
            }

            // Body: agenda then month card side by side when wide; card first when narrow.
            GridLayout {
                Layout.fillWidth: true
                columns: page.model.isWide ? 2 : 1
                columnSpacing: 36
                rowSpacing: 26

                Column {
                    objectName: "agenda"
                    spacing: 26
                    Layout.row: page.model.isWide ? 0 : 1
                    Layout.column: 0
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop | Qt.AlignLeft

                    Rectangle {
                        objectName: "calendarNotice"
                        visible: page.model.showsNotice
                        width: parent.width
                        height: noticeText.implicitHeight + 18
                        radius: 8
                        color: TovrinColor.warmFill
                        Text {
                            id: noticeText
                            x: 12
                            y: 9
                            width: parent.width - 24
                            text: page.model.calendarNotice
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            font: TovrinFont.font(12.5, Font.Normal)
                            color: TovrinColor.warmText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }

                    Column {
                        width: parent.width
                        spacing: 4
                        visible: page.model.emptyText === ""
                        Repeater {
                            model: page.model.agenda
                            // A day's title, its "No meetings" line or a meeting row, by kind.
                            delegate: Column {
                                id: line
                                required property int kind
                                required property bool firstOfAgenda
                                required property string title
                                required property bool isSelectedDay
                                required property string startTime
                                required property string endTime
                                required property string detail
                                required property int tint
                                required property string badge
                                required property bool badgeIsNow
                                width: parent ? parent.width : 0

                                Item {
                                    objectName: "dayTitle"
                                    visible: line.kind === 0
                                    width: parent.width
                                    height: (line.firstOfAgenda ? 0 : 22) + titleText.implicitHeight + 7
                                    Text {
                                        id: titleText
                                        y: line.firstOfAgenda ? 0 : 22
                                        width: parent.width
                                        text: line.title
                                        textFormat: Text.PlainText
                                        font: MacType.section
                                        color: TovrinColor.text
                                        Accessible.role: Accessible.Heading
                                        Accessible.name: text
                                    }
                                    Rectangle {
                                        objectName: "dayRule"
                                        anchors.bottom: parent.bottom
                                        width: parent.width
                                        height: 1
                                        color: line.isSelectedDay ? TovrinColor.text : TovrinColor.separator
                                    }
                                }
                                Item {
                                    visible: line.kind === 1
                                    width: parent.width
                                    height: noneText.implicitHeight + 20
                                    Text {
                                        id: noneText
                                        objectName: "noMeetingsText"
                                        y: 10
                                        text: "No meetings"
                                        textFormat: Text.PlainText
                                        font: MacType.body
                                        color: TovrinColor.secondaryText
                                        Accessible.role: Accessible.StaticText
                                        Accessible.name: text
                                    }
                                }
                                MacUpcomingMeetingRow {
                                    objectName: "meetingRow"
                                    visible: line.kind === 2
                                    width: parent.width
                                    title: line.title
                                    startTime: line.startTime
                                    endTime: line.endTime
                                    detail: line.detail
                                    tint: line.tint
                                    badge: line.badge
                                    badgeIsNow: line.badgeIsNow
                                }
                            }
                        }
                    }

                    Text {
                        objectName: "agendaEmptyText"
                        visible: page.model.emptyText !== ""
                        width: parent.width
                        text: page.model.emptyText
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font: MacType.body
                        color: TovrinColor.secondaryText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
                Rectangle {
                    id: card
                    objectName: "monthCard"
                    Layout.row: 0
                    Layout.column: page.model.isWide ? 1 : 0
                    Layout.preferredWidth: page.model.isWide ? 272 : Math.min(320, column.width)
                    Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                    implicitHeight: cardColumn.implicitHeight + 28
                    radius: 12
                    color: TovrinColor.card
                    border.width: 1
                    border.color: TovrinColor.border

                    Column {
                        id: cardColumn
                        x: 14
                        y: 14
                        width: card.width - 28
                        spacing: 0

                        RowLayout {
                            width: parent.width
                            spacing: 2
                            Text {
                                objectName: "monthTitle"
                                text: page.model.monthTitle
                                textFormat: Text.PlainText
                                font: TovrinFont.font(14, Font.DemiBold)
                                color: TovrinColor.text
                                Layout.fillWidth: true
                                elide: Text.ElideRight
                                Accessible.role: Accessible.Heading
                                Accessible.name: text
                            }
                            MacCalendarHoverStyle {
                                objectName: "previousMonth"
                                Layout.preferredWidth: 24
                                Layout.preferredHeight: 24
                                help: "Previous month"
                                onClicked: page.model.shiftMonth(-1)
                                contentItem: Item {
                                    TovrinIcon {
                                        anchors.centerIn: parent
                                        width: 11
                                        height: 11
                                        name: "chevron.left"
                                        color: TovrinColor.secondaryText
                                    }
                                }
                            }
                            MacCalendarHoverStyle {
                                objectName: "todayButton"
                                Layout.preferredHeight: 24
                                leftPadding: 7
                                rightPadding: 7
                                accessibleName: "Today"
                                onClicked: page.model.showToday()
                                contentItem: Text {
                                    text: "Today"
                                    textFormat: Text.PlainText
                                    verticalAlignment: Text.AlignVCenter
                                    font: TovrinFont.font(12, Font.Medium)
                                    color: TovrinColor.secondaryText
                                }
                            }
                            MacCalendarHoverStyle {
                                objectName: "nextMonth"
                                Layout.preferredWidth: 24
                                Layout.preferredHeight: 24
                                help: "Next month"
                                onClicked: page.model.shiftMonth(1)
                                contentItem: Item {
                                    TovrinIcon {
                                        anchors.centerIn: parent
                                        width: 11
                                        height: 11
                                        name: "chevron.right"
                                        color: TovrinColor.secondaryText
                                    }
                                }
                            }
                        }
                        Item { width: 1; height: 10 }

                        Row {
                            width: parent.width
                            Repeater {
                                model: page.model.weekdaySymbols
                                delegate: Text {
                                    required property string modelData
                                    width: parent ? parent.width / 7 : 0
                                    horizontalAlignment: Text.AlignHCenter
                                    text: modelData
                                    textFormat: Text.PlainText
                                    font: TovrinFont.font(10.5, Font.DemiBold)
                                    color: TovrinColor.secondaryText
                                }
                            }
                        }
                        Item { width: 1; height: 4 }

                        Grid {
                            objectName: "monthGrid"
                            width: parent.width
                            columns: 7
                            rowSpacing: 2
                            columnSpacing: 0
                            Repeater {
                                model: page.model.grid
                                delegate: MacCalendarDayCell {
                                    width: parent ? parent.width / 7 : 0
                                }
                                // The cell's click picks its date.
                                onItemAdded: function (index, item) {
                                    item.clicked.connect(function () { page.model.selectDay(item.dayKey) })
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
