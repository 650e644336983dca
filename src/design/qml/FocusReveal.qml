import QtQuick
import Tovrin.Design

// Scrolls every view the focused item sits in so that it shows: Tab never walks into a list's
// hidden rows or below a page's fold, where neither the item nor its focus ring could be seen.
// One of these lies in the window's content; it also makes the desktop's keys (Return on a
// button, ...) answer in every window of the application.
Item {
    id: reveal
    readonly property Item focusItem: reveal.Window.activeFocusItem
    readonly property QtObject keys: DesktopKeys

    // A view that scrolls: a Flickable, a ListView, a ScrollView's flickable.
    function scrolls(item): bool {
        return item.flickableDirection !== undefined && item.contentY !== undefined
    }
    // What shows of the view beyond the item once it is scrolled in: the item never ends flush
    // with the view's edge (which is often the window's), where it reads as cut off.
    property real margin: 8

    function show(item) {
        if (!item || item.width <= 0 || item.height <= 0)
            return
        const m = reveal.margin
        for (let view = item.parent; view; view = view.parent) {
            if (!reveal.scrolls(view))
                continue
            const area = item.mapToItem(view, 0, 0, item.width, item.height)
            const top = area.y - m
            const bottom = area.y + area.height + m
            if (view.contentHeight > view.height && (top < 0 || bottom > view.height)) {
                const by = top < 0 || bottom - top > view.height ? top : bottom - view.height
                view.contentY = Math.max(view.originY - view.topMargin,
                                         Math.min(view.contentY + by,
                                                  view.originY + view.contentHeight + view.bottomMargin - view.height))
            }
            const left = area.x - m
            const right = area.x + area.width + m
            if (view.contentWidth > view.width && (left < 0 || right > view.width)) {
                const by = left < 0 || right - left > view.width ? left : right - view.width
                view.contentX = Math.max(view.originX - view.leftMargin,
                                         Math.min(view.contentX + by,
                                                  view.originX + view.contentWidth + view.rightMargin - view.width))
            }
        }
    }
    onFocusItemChanged: reveal.show(reveal.focusItem)
}
