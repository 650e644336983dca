import QtQuick
import Tovrin.App
import Tovrin.Meetings

// The calendar as a page of the signed-in window, over a view model of its own that the page owns.
UpcomingMeetingsView {
    id: page
    model: MeetingScreens.calendar(page)
}
