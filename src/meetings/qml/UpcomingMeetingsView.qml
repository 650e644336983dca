import QtQuick
import Tovrin.Meetings

// The calendar destination: the page in a column at most 728 wide, centred; each time it is
// shown the account's meetings load (unforced; the store refuses a second load).
Item {
    id: host
    required property UpcomingMeetingsViewModel model
    property string title: "Calendar"

    onVisibleChanged: if (visible) host.model.appear()
    Component.onCompleted: if (visible) host.model.appear()

    MacUpcomingMeetingsPage {
        objectName: "upcomingMeetingsPage"
        width: Math.min(728, host.width)
        height: host.height
        anchors.horizontalCenter: parent.horizontalCenter
        model: host.model
    }
}
