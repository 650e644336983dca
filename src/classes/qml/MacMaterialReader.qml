import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tovrin.Design
import Tovrin.Classes

// One lecture material in the side panel: the top bar (back, title, download), the page bar and
// the document, its progress or its error with a retry.
Rectangle {
    id: root
    objectName: "lectureMaterialReader"
    required property MacMaterialReaderModel reader
    signal back()

    color: TovrinColor.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Top bar.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            spacing: 10
            AbstractButton {
                objectName: "lecture-reader-back"
                implicitWidth: 28
                implicitHeight: 28
                Accessible.role: Accessible.Button
                Accessible.name: "Back to materials"
                Accessible.onPressAction: root.back()
                onClicked: root.back()
                contentItem: Item {
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 13
                        height: 13
                        name: "chevron.left"
                        color: TovrinColor.text
                    }
                }
                background: Item {}
            }
            Text {
                objectName: "lecture-reader-title"
                Layout.fillWidth: true
                Layout.minimumWidth: 4
                text: root.reader.name
                textFormat: Text.PlainText
                font: TovrinFont.font(13.5, Font.DemiBold)
                color: TovrinColor.text
                maximumLineCount: 1
                elide: Text.ElideMiddle
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MacMaterialButtonStyle {
                objectName: "lecture-reader-download"
                text: root.reader.downloadTitle
                enabled: !root.reader.saving
                onClicked: root.reader.download()
            }
        }
        // A failed download or save while the document is shown.
        Text {
            objectName: "lecture-reader-bar-error"
            visible: root.reader.barError.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            text: root.reader.barError
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font: TovrinFont.font(12)
            color: TovrinColor.systemRed
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        // Page bar.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 10
            spacing: 8
            MacMaterialButtonStyle {
                objectName: "lecture-reader-previous"
                iconName: "chevron.left"
                Accessible.name: root.reader.previousLabel
                enabled: root.reader.controller.canGoPrevious
                onClicked: root.reader.controller.goPrevious()
            }
            Text {
                objectName: "lecture-reader-counter"
                text: root.reader.counterText
                textFormat: Text.PlainText
                font: TovrinFont.font(12.5)
                color: TovrinColor.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MacMaterialButtonStyle {
                objectName: "lecture-reader-next"
                iconName: "chevron.right"
                Accessible.name: root.reader.nextLabel
                enabled: root.reader.controller.canGoNext
                onClicked: root.reader.controller.goNext()
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 4
            }
            MacMaterialButtonStyle {
                objectName: "lecture-reader-zoom-out"
                iconName: "minus"
                Accessible.name: "Zoom out"
                onClicked: root.reader.controller.zoomOut()
            }
            MacMaterialButtonStyle {
                objectName: "lecture-reader-zoom-in"
                iconName: "plus"
                Accessible.name: "Zoom in"
                onClicked: root.reader.controller.zoomIn()
            }
            MacMaterialButtonStyle {
                objectName: "lecture-reader-fit"
                text: "Fit width"
                onClicked: root.reader.controller.fitWidth()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: TovrinColor.separator
        }

        // Content.
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: TovrinColor.card

            Loader {
                anchors.fill: parent
                active: root.reader.state === MacMaterialReaderModel.Shown
                sourceComponent: MacPDFView {
                    objectName: "lecture-reader-document"
                    reader: root.reader // qmllint disable unqualified
                }
            }
            ColumnLayout {
                objectName: "lecture-reader-failed"
                visible: root.reader.state === MacMaterialReaderModel.Failed
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, implicitWidth)
                spacing: 10
                Text {
                    Layout.fillWidth: true
                    Layout.maximumWidth: root.width - 48
                    text: root.reader.error
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font: TovrinFont.font(13)
                    color: TovrinColor.systemRed
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MacMaterialButtonStyle {
                    objectName: "lecture-reader-retry"
                    Layout.alignment: Qt.AlignHCenter
                    text: "Retry preview"
                    onClicked: root.reader.retry()
                }
            }
            ColumnLayout {
                objectName: "lecture-reader-loading"
                visible: root.reader.state === MacMaterialReaderModel.Loading
                anchors.centerIn: parent
                spacing: 10
                TovrinSpinner {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 20
                    Layout.preferredHeight: 20
                    running: parent.visible
                }
                Text {
                    Layout.maximumWidth: root.width - 48
                    text: root.reader.progressText
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    font: TovrinFont.font(12.5)
                    color: TovrinColor.secondaryText
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }
    }
}
