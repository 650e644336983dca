
import QtQuick
import Tovrin.Design
import Tovrin.Classes

// Text of the study material. Inline bold and italic are shown as native text; anything more
// (lists, headings, formulas, code, links, tables) goes to the rich renderer in study mode.
Item {
    id: root
    property string text
    property real fontSize: 17
    property int fontWeight: Font.Normal
    property color color: TovrinColor.text

    readonly property bool rich: StudyTextRules.rich(text)

    implicitWidth: rich ? ((renderer.item as Item)?.implicitWidth ?? 0) : inlineText.implicitWidth
    implicitHeight: rich ? ((renderer.item as Item)?.implicitHeight ?? 0) : inlineText.implicitHeight
    Accessible.ignored: true

    Text {
        id: inlineText
        visible: !root.rich
        width: root.width
        text: root.rich ? "" : StudyTextRules.inlineHtml(root.text)
        textFormat: Text.RichText
        wrapMode: Text.Wrap
        lineHeightMode: Text.FixedHeight
        lineHeight: Math.ceil(fontMetrics.lineSpacing + 5)
        font: TovrinFont.font(root.fontSize, root.fontWeight)
        color: root.color
        Accessible.role: Accessible.StaticText
        Accessible.name: root.text
        FontMetrics {
            id: fontMetrics
            font: inlineText.font
        }
    }

    Loader {
        id: renderer
        active: root.rich
        width: root.width
        sourceComponent: ChatRichText {
            width: root.width // qmllint disable unqualified
            markdown: root.text // qmllint disable unqualified
            fontSize: StudyTextRules.renderSize(root.fontSize, root.fontWeight) // qmllint disable unqualified
            mode: "study"
            secondary: Qt.colorEqual(root.color, TovrinColor.secondaryText) // qmllint disable unqualified
            weight: Font.Normal
        }
    }
}
