import QtQuick
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Sessions

// The session's title, then its date, length and (for a lecture with study material) topics.
ColumnLayout {
    id: block
    required property SessionDetailViewModel model
    spacing: 8

    Text {
        objectName: "sessionTitle"
        text: block.model.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: TovrinFont.font(22, Font.DemiBold).family
        font.pixelSize: 22
        font.weight: Font.DemiBold
        font.letterSpacing: -0.4
        color: TovrinColor.text
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Layout.fillWidth: true
    }
    Row {
        objectName: "sessionFacts"
        visible: block.model.hasRecord
        spacing: 6
        Text {
            text: block.model.dateText
            textFormat: Text.PlainText
            font: TovrinFont.font(12, Font.Normal)
            color: TovrinColor.secondaryText
        }
        Text {
            visible: block.model.durationText !== ""
            text: "·"
            font: TovrinFont.font(12, Font.Normal)
            color: TovrinColor.secondaryText
            Accessible.ignored: true
        }
        Text {
            visible: block.model.durationText !== ""
            text: block.model.durationText
            textFormat: Text.PlainText
            font: TovrinFont.font(12, Font.Normal)
            color: TovrinColor.secondaryText
        }
        Text {
            visible: block.model.topicsText !== ""
            text: "·"
            font: TovrinFont.font(12, Font.Normal)
            color: TovrinColor.secondaryText
            Accessible.ignored: true
        }
        Text {
            visible: block.model.topicsText !== ""
            text: block.model.topicsText
            textFormat: Text.PlainText
            font: TovrinFont.font(12, Font.Normal)
            color: TovrinColor.secondaryText
        }
    }
}
