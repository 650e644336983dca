import QtQuick
import Tovrin.App
import Tovrin.Meetings
import Tovrin.Navigation

// The calendar as a page of the signed-in window, over a view model of its own that the page owns.
UpcomingMeetingsView {
    id: page
    property Navigator navigator: null
    property int pageKey: -1
    // Shown while it is the navigator's top page.
    PageLifecycle.navigator: page.navigator
    PageLifecycle.pageKey: page.pageKey
    model: AppServices.meetingScreens.calendar(page)
}
