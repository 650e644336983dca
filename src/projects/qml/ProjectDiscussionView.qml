import QtQuick
import Tovrin.Chat
import Tovrin.Projects

// The "Discussion" tab of a project: people and meetings to mention, a read-only composer for
// viewers, and meeting links that open the meeting's session (`thread.openSession`).
DiscussionThreadView {
    required property ProjectDiscussionViewModel thread
    model: thread
    showsMeetings: true
}
