pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Projects

// The matching projects: one ProjectListRow per row in the given order, a divider under each
// but the last, made as they scroll into view. Its owner puts what scrolls above and below the
// rows in the list's header and footer.
ListView {
    id: card
    property real sidePadding: 25
    signal select(string projectId)

    clip: true
    boundsBehavior: Flickable.StopAtBounds

    delegate: ProjectListRow {
        required property string projectId
        required property int index
        x: card.sidePadding
        width: card.width - 2 * card.sidePadding
        showsDivider: index < card.count - 1
        onClicked: card.select(projectId)
    }
}
