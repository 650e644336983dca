import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Sessions

// A task and when it is due, optionally with a time of day. The sheet owns no data: the
// presenter hands in the three values and its texts, takes each edit back through the *Edited
// signals, and closes the sheet from add() and cancel(). A blank task cannot be added.
Rectangle {
    id: sheet
    property string text
    property date dueDate: new Date()
    property bool includesTime
    property string title
    property string placeholder
    property string addLabel

    signal textEdited(string text)
    signal dueDateEdited(date dueDate)
    signal includesTimeEdited(bool includesTime)
    signal add()
    signal cancel()

    readonly property bool canAdd: DeadlineAddSheetRules.canAdd(sheet.text)

    implicitWidth: 440
    implicitHeight: column.implicitHeight + 48
    color: TovrinColor.background
    Accessible.role: Accessible.Dialog
    Accessible.name: sheet.title

    component FieldBackground: Rectangle {
        radius: 16
        color: TovrinColor.cardRaised
        border.width: 0.85
        border.color: TovrinColor.deadlineFieldBorder
    }
    component BlockLabel: Text {
        textFormat: Text.PlainText
        font: TovrinFont.font(12.5, Font.DemiBold)
        color: TovrinColor.secondaryText
    }
    // A labelled row whose value opens a picker below it.
    component PickerRow: AbstractButton {
        id: row
        property string label
        property string value
        Layout.fillWidth: true
        implicitHeight: 50
        leftPadding: 14
        rightPadding: 14
        Accessible.role: Accessible.Button
        Accessible.name: row.label + " " + row.value
        Accessible.onPressAction: row.clicked()
        background: FieldBackground {}
        contentItem: RowLayout {
            spacing: 8
            Text {
                text: row.label
                textFormat: Text.PlainText
                font: TovrinFont.font(15.5, Font.Medium)
                color: TovrinColor.text
                Layout.fillWidth: true
            }
            Text {
                text: row.value
                textFormat: Text.PlainText
                font: TovrinFont.font(15.5, Font.Medium)
                color: TovrinColor.limeDark
            }
        }
    }

    // One wheel of the time picker: two-digit numbers.
    component Wheel: Tumbler {
        implicitWidth: 48
        implicitHeight: 120
        visibleItemCount: 3
        delegate: Component {
            Text {
                required property int index
                text: (index < 10 ? "0" : "") + index
                textFormat: Text.PlainText
                font: TovrinFont.font(16, Font.Medium)
                color: TovrinColor.text
                // Fainter away from the centre, yet still readable on the black page.
                opacity: 1.0 - Math.abs(Tumbler.displacement) / (TovrinColor.dark ? 3 : 2)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: sheet.title
                textFormat: Text.PlainText
                font: TovrinFont.font(22, Font.DemiBold)
                color: TovrinColor.text
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            AbstractButton {
                objectName: "deadlineAddClose"
                implicitWidth: 36
                implicitHeight: 36
                Accessible.role: Accessible.Button
                Accessible.name: "Close"
                Accessible.onPressAction: clicked()
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Close"
                background: Rectangle {
                    radius: width / 2
                    color: TovrinColor.cardRaised
                }
                contentItem: Item {
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 14
                        height: 14
                        name: "xmark"
                        color: TovrinColor.text
                    }
                }
                onClicked: sheet.cancel()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 8
            BlockLabel { text: "Task" }
            FieldBackground {
                objectName: "deadlineAddTextField"
                Layout.fillWidth: true
                implicitHeight: Math.min(Math.max(taskArea.implicitHeight, 2 * taskMetrics.lineSpacing),
                                         4 * taskMetrics.lineSpacing) + 28
                FontMetrics {
                    id: taskMetrics
                    font: TovrinFont.font(16)
                }
                // Grows from two to four lines, then scrolls.
                Flickable {
                    id: taskFlick
                    anchors.fill: parent
                    anchors.margins: 14
                    clip: true
                    contentWidth: width
                    contentHeight: taskArea.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    TextArea.flickable: TextArea {
                        id: taskArea
                        objectName: "deadlineAddText"
                        padding: 0
                        background: null
                        wrapMode: TextEdit.Wrap
                        font: TovrinFont.font(16)
                        color: TovrinColor.text
                        placeholderText: sheet.placeholder
                        placeholderTextColor: TovrinColor.secondaryText
                        selectByMouse: true
                        text: taskGuard.fitted(sheet.text)
                        Accessible.name: "Task"
                        onTextChanged: if (taskGuard.isEdit(text, sheet.text)) sheet.textEdited(text)
                        // The presenter may reset the text (a saved or cleared draft).
                        Connections {
                            target: sheet
                            function onTextChanged() {
                                if (taskGuard.isEdit(taskArea.text, sheet.text))
                                    taskArea.text = taskGuard.fitted(sheet.text)
                            }
                        }
                        TextLengthGuard { id: taskGuard; target: taskArea; limit: textLimit }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 10
            BlockLabel { text: "Due" }
            PickerRow {
                id: dateRow
                objectName: "deadlineAddDate"
                label: "Date"
                value: DeadlineAddSheetRules.dayText(sheet.dueDate)
                onClicked: calendarPopup.open()
            }
            Switch {
                id: timeSwitch
                objectName: "deadlineAddTimeSwitch"
                Layout.fillWidth: true
                implicitHeight: 46
                leftPadding: 14
                rightPadding: 14
                text: "Add time"
                checked: sheet.includesTime
                Accessible.name: text
                onToggled: {
                    sheet.includesTimeEdited(checked)
                    checked = Qt.binding(() => sheet.includesTime)
                }
                background: FieldBackground { border.color: TovrinColor.deadlineFieldBorderSoft }
                contentItem: Text {
                    rightPadding: timeSwitch.indicator.width + 8
                    text: timeSwitch.text
                    textFormat: Text.PlainText
                    font: TovrinFont.font(15, Font.Medium)
                    color: TovrinColor.text
                    verticalAlignment: Text.AlignVCenter
                }
                indicator: TovrinSwitchTrack {
                    x: timeSwitch.width - width - timeSwitch.rightPadding
                    y: (timeSwitch.height - height) / 2
                    implicitWidth: 40
                    implicitHeight: 24
                    on: timeSwitch.checked
                    tint: TovrinColor.limeDark
                    duration: 160
                    knobName: "deadlineAddTimeKnob"
                }
            }
            PickerRow {
                id: timeRow
                objectName: "deadlineAddTime"
                visible: sheet.includesTime
                label: "Time"
                value: DeadlineAddSheetRules.timeText(sheet.dueDate)
                onClicked: timePopup.open()
            }
        }

        AbstractButton {
            objectName: "deadlineAddButton"
            Layout.fillWidth: true
            Layout.topMargin: 0
            implicitHeight: 48
            enabled: sheet.canAdd
            opacity: 1
            Accessible.role: Accessible.Button
            Accessible.name: sheet.addLabel
            Accessible.onPressAction: if (enabled) clicked()
            background: Rectangle {
                radius: height / 2
                color: TovrinColor.text
                opacity: sheet.canAdd ? 1 : 0.42
            }
            contentItem: Text {
                text: sheet.addLabel
                textFormat: Text.PlainText
                font: TovrinFont.font(16, Font.DemiBold)
                color: TovrinColor.onPrimaryAction
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: sheet.add()
        }
    }

    // The month calendar for the day; a chosen day keeps the time of day.
    Popup {
        id: calendarPopup
        objectName: "deadlineAddCalendar"
        padding: 12
        modal: true
        dim: false
        property int shownMonth: sheet.dueDate.getMonth()
        property int shownYear: sheet.dueDate.getFullYear()
        onAboutToShow: {
            const below = dateRow.mapToItem(sheet, dateRow.width, dateRow.height)
            x = below.x - implicitWidth
            y = Math.max(0, Math.min(sheet.height - implicitHeight, below.y + 6))
            shownMonth = sheet.dueDate.getMonth()
            shownYear = sheet.dueDate.getFullYear()
        }
        function step(delta) {
            let month = shownMonth + delta
            shownYear += Math.floor(month / 12)
            shownMonth = ((month % 12) + 12) % 12
        }
        background: FieldBackground { color: TovrinColor.background }
        contentItem: ColumnLayout { // qmllint disable deferred-property-id
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: Qt.locale("en_US").standaloneMonthName(calendarPopup.shownMonth) + " " + calendarPopup.shownYear
                    textFormat: Text.PlainText
                    font: TovrinFont.font(14, Font.DemiBold)
                    color: TovrinColor.text
                    Layout.fillWidth: true
                }
                Row {
                    // The layout's own default spacing.
                    spacing: 5
                    Repeater {
                        model: [{ icon: "chevron.left", name: "Previous month", delta: -1 },
                                { icon: "chevron.right", name: "Next month", delta: 1 }]
                        AbstractButton {
                            id: stepButton
                            required property var modelData
                            implicitWidth: 26
                            implicitHeight: 26
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.name
                            Accessible.onPressAction: clicked()
                            contentItem: Item {
                                TovrinIcon {
                                    anchors.centerIn: parent
                                    width: 12
                                    height: 12
                                    name: stepButton.modelData.icon
                                    color: TovrinColor.text
                                }
                            }
                            onClicked: calendarPopup.step(stepButton.modelData.delta) // qmllint disable unqualified
                        }
                    }
                }
            }
            DayOfWeekRow {
                Layout.fillWidth: true
                delegate: Text {
                    required property string shortName
                    text: shortName
                    textFormat: Text.PlainText
                    font: TovrinFont.font(11, Font.DemiBold)
                    color: TovrinColor.secondaryText
                    horizontalAlignment: Text.AlignHCenter
                }
            }
            MonthGrid {
                id: grid
                objectName: "deadlineAddMonthGrid"
                month: calendarPopup.shownMonth
                year: calendarPopup.shownYear
                Layout.fillWidth: true
                implicitWidth: 7 * 34
                delegate: AbstractButton {
                    id: dayCell
                    objectName: "deadlineAddDay"
                    required property int day
                    required property int month
                    required property int year
                    readonly property bool chosen: dayCell.year === sheet.dueDate.getFullYear() // qmllint disable unqualified
                                                   && dayCell.month === sheet.dueDate.getMonth()
                                                   && dayCell.day === sheet.dueDate.getDate()
                    implicitWidth: 34
                    implicitHeight: 30
                    // Days of the months around are greyed (not faded, which no one could read in dark).
                    readonly property bool inMonth: dayCell.month === grid.month // qmllint disable unqualified
                    Accessible.role: Accessible.Button
                    Accessible.name: Qt.locale("en_US").monthName(dayCell.month) + " " + dayCell.day + ", " + dayCell.year
                    Accessible.onPressAction: clicked()
                    background: Rectangle {
                        radius: 15
                        color: dayCell.chosen ? TovrinColor.limeDark : "transparent"
                    }
                    contentItem: Text {
                        text: dayCell.day
                        textFormat: Text.PlainText
                        font: TovrinFont.font(13, dayCell.chosen ? Font.DemiBold : Font.Normal)
                        color: dayCell.chosen ? TovrinColor.onPrimaryAction : dayCell.inMonth ? TovrinColor.text : TovrinColor.tertiaryText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    onClicked: {
                        sheet.dueDateEdited(DeadlineAddSheetRules.withDay(sheet.dueDate, dayCell.year, dayCell.month + 1, dayCell.day)) // qmllint disable unqualified
                        calendarPopup.close()
                    }
                }
            }
        }
    }

    // Hours and minutes on two wheels; the day stays.
    Popup {
        id: timePopup
        objectName: "deadlineAddTimePicker"
        padding: 12
        modal: true
        dim: false
        background: FieldBackground { color: TovrinColor.background }
        onAboutToShow: {
            const above = timeRow.mapToItem(sheet, timeRow.width, 0)
            x = above.x - implicitWidth
            y = Math.max(0, above.y - implicitHeight - 6)
        }
        // The wheels turn to the held time once they are laid out.
        onOpened: {
            hours.currentIndex = sheet.dueDate.getHours()
            minutes.currentIndex = sheet.dueDate.getMinutes()
            hours.positionViewAtIndex(hours.currentIndex, Tumbler.Center)
            minutes.positionViewAtIndex(minutes.currentIndex, Tumbler.Center)
        }
        function apply() {
            if (!opened)
                return
            sheet.dueDateEdited(DeadlineAddSheetRules.withTime(sheet.dueDate, hours.currentIndex, minutes.currentIndex))
        }
        contentItem: RowLayout { // qmllint disable deferred-property-id
            spacing: 4
            Wheel {
                id: hours
                objectName: "deadlineAddHours"
                model: 24
                Accessible.name: "Hour"
                onCurrentIndexChanged: timePopup.apply()
            }
            Text {
                text: ":"
                font: TovrinFont.font(16, Font.Medium)
                color: TovrinColor.text
            }
            Wheel {
                id: minutes
                objectName: "deadlineAddMinutes"
                model: 60
                Accessible.name: "Minute"
                onCurrentIndexChanged: timePopup.apply()
            }
        }
    }
}
