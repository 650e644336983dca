import QtQuick
import Tovrin.Design
import Tovrin.Classes

// The pages of the reader's document, one under another, scrolled continuously. It tells the
// reader's page controller the page in view and the scale that fits its width, and turns pages
// on its request.
ListView {
    id: view
    required property MacMaterialReaderModel reader
    readonly property MacPDFController controller: reader.controller

    readonly property real widest: reader.widestPage
    readonly property real pageGap: 8

    clip: true
    spacing: pageGap
    topMargin: pageGap
    bottomMargin: pageGap
    boundsBehavior: Flickable.StopAtBounds
    contentWidth: Math.max(width, widest * view.controller.scaleFactor + 2 * pageGap)
    flickableDirection: Flickable.AutoFlickIfNeeded
    model: view.reader.pdfPageCount
    cacheBuffer: 600

    delegate: Item {
        id: pageSlot
        required property int index
        width: Math.max(view.width, pageItem.width + 2 * view.pageGap) // qmllint disable unqualified
        height: pageItem.height
        MacPDFPage {
            id: pageItem
            objectName: "pdfPage"
            anchors.horizontalCenter: parent.horizontalCenter
            document: view.reader.pdf // qmllint disable unqualified
            page: pageSlot.index
            zoom: view.controller.scaleFactor // qmllint disable unqualified
            width: implicitWidth
            height: implicitHeight
        }
    }

    function pageInView() {
        const index = indexAt(contentX + width / 2, contentY + Math.min(height / 3, 40))
        return index >= 0 ? index : indexAt(contentX + width / 2, contentY + pageGap + 1)
    }
    function fit() {
        if (widest > 0 && width > 0)
            view.controller.setFitScale(Math.max(0.05, (width - 2 * pageGap) / widest))
    }

    onContentYChanged: view.controller.syncView(pageInView())
    onWidthChanged: fit()
    onWidestChanged: fit()
    Connections {
        target: view.controller
        function onGoRequested(pageIndex) {
            view.positionViewAtIndex(pageIndex, ListView.Beginning)
            view.controller.syncView(pageIndex)
        }
    }
    Component.onCompleted: {
        fit()
        view.controller.viewAttached = true
    }
    Component.onDestruction: view.controller.viewAttached = false
}
