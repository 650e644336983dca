import QtQuick
import Tovrin.Meetings

// The dashboard's entry for the calendar: names the next meeting, else says what the calendar
// is doing; opens the calendar page.
HomeGroupedRow {
    // At most the first meeting of the store (NativeMeetingRecord values).
    property var meetings: []
    property int totalCount: 0
    property string message: ""
    property bool isSignedIn: false

    systemName: "calendar"
    title: MeetingTexts.cardTitle(meetings, isLoading, message, isSignedIn)
    detail: MeetingTexts.cardDetail(meetings, isSignedIn)
    count: MeetingTexts.cardCount(totalCount, isLoading)
    accessibilityHint: "Open upcoming meetings"
}
