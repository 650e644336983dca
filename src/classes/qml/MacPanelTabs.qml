pragma ComponentBehavior: Bound

import QtQuick
import Tovrin.Design
import Tovrin.Classes

// The two-item header of a lecture's side panel: "Materials" and the tutor's title. The host
// owns the tab; a choice is reported through `chosen`.
Row {
    id: root
    required property int tab
    property string tutorTitle: "Ask Tovrin"
    signal chosen(int tab)

    spacing: 22
    height: 44

    Repeater {
        model: [
            { title: "Materials", value: MacLecturePanel.Materials },
            { title: root.tutorTitle, value: MacLecturePanel.Tutor }
        ]
        delegate: Item {
            id: item
            required property var modelData
            readonly property bool selected: root.tab === modelData.value
            width: label.implicitWidth
            height: root.height

            Accessible.role: Accessible.PageTab
            Accessible.name: modelData.title
            Accessible.selected: selected
            Accessible.onPressAction: root.chosen(item.modelData.value)
            // A Tab stop that Space and Return choose.
            activeFocusOnTab: true
            Keys.onSpacePressed: root.chosen(item.modelData.value)
            Keys.onReturnPressed: root.chosen(item.modelData.value)
            Keys.onEnterPressed: root.chosen(item.modelData.value)
            FocusRing { target: item; radius: 4 }

            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: item.modelData.title
                textFormat: Text.PlainText
                font: TovrinFont.font(15, item.selected ? Font.DemiBold : Font.Normal)
                color: item.selected ? TovrinColor.text : TovrinColor.secondaryText
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 2
                color: item.selected ? TovrinColor.limeDark : "transparent"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.chosen(item.modelData.value)
            }
        }
    }
}
