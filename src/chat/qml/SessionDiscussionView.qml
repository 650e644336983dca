import QtQuick
import Tovrin.Chat

// The "Discussion" tab of a shared session: its thread, people to mention, no meetings.
DiscussionThreadView {
    required property SessionDiscussionViewModel thread
    model: thread
    showsMeetings: false
}
