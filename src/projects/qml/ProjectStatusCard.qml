import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Projects

// The card the projects browser shows in place of the list: a spinner while loading, else a
// folder for a notice or a warning for an error, and the text.
CardBackground {
    id: card
    objectName: "projectStatusCard"
    property string text
    property bool isBusy: false

    cornerRadius: 24
    fill: TovrinColor.cardRaised
    border: TovrinColor.border
    implicitHeight: row.implicitHeight + 36

    ProjectStatusCardModel {
        id: rules
        text: card.text
        isBusy: card.isBusy
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 18
        spacing: 12

        TovrinSpinner {
            objectName: "projectStatusSpinner"
            visible: rules.isBusy
            running: rules.isBusy
            palette.dark: TovrinColor.limeDark
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
        TovrinIcon {
            objectName: "projectStatusIcon"
            visible: !rules.isBusy
            name: rules.iconName
            color: rules.isError ? TovrinColor.limeDark : TovrinColor.secondaryText
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        }
        Text {
            objectName: "projectStatusText"
            text: rules.shownText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: TovrinFont.font(15.5, Font.Normal)
            color: TovrinColor.secondaryText
            lineHeightMode: Text.FixedHeight
            lineHeight: fontMetrics.height + 3
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            FontMetrics {
                id: fontMetrics
                font: TovrinFont.font(15.5, Font.Normal)
            }
        }
    }
}
