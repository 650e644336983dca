import QtQuick
import QtQuick.Layouts
import Tovrin.Design

// A week section's title with its count (shown from 1 on).
RowLayout {
    id: root
    required property string title
    property int count: 0
    property color faint: TovrinColor.secondaryText

    spacing: 6
    Text {
        text: root.title
        font: TovrinFont.font(12.5, Font.DemiBold)
        color: TovrinColor.secondaryText
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Text {
        visible: root.count >= 1
        text: String(root.count)
        font: TovrinFont.font(12)
        color: root.faint
    }
}
