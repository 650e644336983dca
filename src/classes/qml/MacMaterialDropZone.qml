import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Design
import Tovrin.Classes

// The manager's add zone: one button that opens the file picker, which also takes PDF and PPTX
// files dropped on it. Inactive while the materials are busy.
AbstractButton {
    id: zone
    objectName: "lecture-materials-drop-zone"
    required property MacLectureMaterialsPanelModel model
    readonly property bool dropTargeted: dropArea.containsDrag

    enabled: !model.working
    opacity: model.working ? 0.7 : 1
    leftPadding: 16
    rightPadding: 16
    topPadding: 26
    bottomPadding: 26
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.Button
    Accessible.name: "Add slides or a reading, PDF or PPTX"
    Accessible.description: "Choose files or drop them here"
    Accessible.onPressAction: zone.model.chooseFiles()
    onClicked: zone.model.chooseFiles()

    background: Rectangle {
        radius: 12
        color: zone.dropTargeted ? TovrinColor.paleLime : TovrinColor.card
        // The dashed border, drawn inside the rounded shape.
        Canvas {
            anchors.fill: parent
            readonly property color stroke: zone.dropTargeted ? TovrinColor.dropZoneStrokeTargeted : TovrinColor.dropZoneStroke
            onStrokeChanged: requestPaint()
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = stroke
                ctx.lineWidth = 1
                ctx.setLineDash([4, 3])
                const r = 12, w = width - 1, h = height - 1
                ctx.beginPath()
                ctx.roundedRect(0.5, 0.5, w, h, r, r)
                ctx.stroke()
            }
        }
    }
    contentItem: Item {
        implicitHeight: children[0].implicitHeight
        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 6
            TovrinIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 22
                height: 22
                name: "doc.text"
                color: TovrinColor.limeDark
            }
            Item { width: 1; height: 6 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: zone.model.dropZoneTitle
                textFormat: Text.PlainText
                font: TovrinFont.font(15, Font.DemiBold)
                color: TovrinColor.text
                wrapMode: Text.WordWrap
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "PDF or PPTX"
                textFormat: Text.PlainText
                font: TovrinFont.font(13)
                color: TovrinColor.secondaryText
            }
            Item { width: 1; height: 4 }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Up to 30 MB and 150 pages or slides each · 8 per lecture"
                textFormat: Text.PlainText
                font: TovrinFont.font(11.5)
                color: TovrinColor.secondaryText
                wrapMode: Text.WordWrap
            }
        }
    }

    DropArea {
        id: dropArea
        anchors.fill: parent
        keys: ["text/uri-list"]
        onEntered: (drag) => drag.accepted = drag.hasUrls
        onDropped: (drop) => {
            if (zone.model.drop(drop.urls))
                drop.accept(Qt.CopyAction)
            else
                drop.accepted = false
        }
    }
}
