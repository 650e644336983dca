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
    // The page being read stays in view when the scale changes (a zoom, or the fit of a width
    // that arrives after a page was asked for): the pages' new heights would otherwise leave the
    // same offset on another page.
    readonly property real zoom: controller.scaleFactor
    property int keptPage: 0
    property bool rescaling: false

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

    function keepPage() {
        if (!rescaling)
            return
        positionViewAtIndex(keptPage, ListView.Beginning)
        rescaling = false
        view.controller.syncView(keptPage)
    }

    onContentYChanged: {
        if (rescaling)
            return
        const index = pageInView()
        if (index >= 0)
            keptPage = index
        view.controller.syncView(index)
    }
    onZoomChanged: {
        rescaling = true
        keepTimer.restart()
    }
    // The next turn of the event loop, once the pages have their new heights.
    Timer {
        id: keepTimer
        interval: 0
        onTriggered: view.keepPage()
    }
    onWidthChanged: fit()
    onWidestChanged: fit()
    Connections {
        target: view.controller
        function onGoRequested(pageIndex) {
            view.keptPage = pageIndex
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
