import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The card that introduces asks: one sentence, a worked example and "Try it". Whether it shows,
// and what its two buttons do, is the host's.
Rectangle {
    id: card
    objectName: "askIntroCard"
    signal tryIt()
    signal close()

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: TovrinColor.cardRaised
    border.width: 0.5
    border.color: TovrinColor.edge

    Accessible.role: Accessible.Grouping
    Accessible.name: "Ask a teammate"

    // The soft shadow under the card.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        radius: card.radius
        color: TovrinColor.hover
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "Ask a teammate"
                textFormat: Text.PlainText
                font: MacType.section
                color: TovrinColor.text
                Layout.fillWidth: true
            }
            AbstractButton {
                id: closeButton
                objectName: "askIntroClose"
                implicitWidth: 22
                implicitHeight: 22
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: "Close"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Close"
                background: Rectangle {
                    radius: 11
                    color: closeButton.hovered ? TovrinColor.hover : "transparent"
                }
                contentItem: Item {
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 10
                        height: 10
                        name: "xmark"
                        color: closeButton.hovered ? TovrinColor.text : TovrinColor.secondaryText
                    }
                }
                onClicked: card.close()
            }
        }

        Text {
            text: "Type @ and a teammate\u2019s name, then a few words. Tovrin turns it into a clear request, using your meetings and files, and brings the answer back here."
            textFormat: Text.PlainText
            font: MacType.body
            color: TovrinColor.secondaryText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: example.implicitHeight + 20
            radius: 10
            color: TovrinColor.sheen

            ColumnLayout {
                id: example
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8

                Rectangle {
                    Layout.alignment: Qt.AlignRight
                    implicitWidth: typed.implicitWidth + 20
                    implicitHeight: typed.implicitHeight + 12
                    radius: 10
                    color: TovrinColor.softChip
                    Text {
                        id: typed
                        anchors.centerIn: parent
                        text: "@Lenka pricing slide"
                        textFormat: Text.PlainText
                        font: MacType.bodyMedium
                        color: TovrinColor.text
                    }
                }
                Step {
                    title: "Tovrin \u2192 Lenka"
                    body: "\u201cFor Friday\u2019s client pitch, can you update the pricing slide with the new $12 / $29 plans agreed in Tuesday\u2019s meeting? Please share the updated deck.\u201d"
                    bar: true
                }
                Step {
                    title: "Lenka replies"
                    body: "Tovrin sums it up here: what changed, the file, the next step and anything still open."
                    bar: false
                }
            }
        }

        AbstractButton {
            id: tryButton
            objectName: "askIntroTry"
            text: "Try it"
            leftPadding: 14
            rightPadding: 14
            topPadding: 6
            bottomPadding: 6
            Accessible.role: Accessible.Button
            Accessible.name: text
            contentItem: Text {
                text: tryButton.text
                textFormat: Text.PlainText
                font: MacType.bodyMedium
                color: TovrinColor.onPrimaryAction
            }
            background: Rectangle {
                radius: height / 2
                color: TovrinColor.primaryAction
                opacity: tryButton.down ? 0.8 : 1
            }
            onClicked: card.tryIt()
        }
    }

    component Step: RowLayout {
        id: step
        property string title
        property string body
        property bool bar
        spacing: 8
        Layout.fillWidth: true
        Rectangle {
            Layout.fillHeight: true
            implicitWidth: 2
            radius: 1
            color: step.bar ? TovrinColor.edge : "transparent"
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: step.title
                textFormat: Text.PlainText
                font: TovrinFont.font(12, Font.DemiBold)
                color: TovrinColor.secondaryText
            }
            Text {
                text: step.body
                textFormat: Text.PlainText
                font: MacType.body
                color: step.bar ? TovrinColor.text : TovrinColor.secondaryText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
