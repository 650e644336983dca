import QtQuick

// Scrolls every view the focused item sits in so that it shows: Tab never walks into a list's
// hidden rows or below a page's fold, where neither the item nor its focus ring could be seen.
// One of these lies in the window's content.
Item {
    id: reveal
    readonly property Item focusItem: reveal.Window.activeFocusItem

    // A view that scrolls: a Flickable, a ListView, a ScrollView's flickable.
    function scrolls(item): bool {
        return item.flickableDirection !== undefined && item.contentY !== undefined
    }
    function show(item) {
        if (!item || item.width <= 0 || item.height <= 0)
            return
        for (let view = item.parent; view; view = view.parent) {
            if (!reveal.scrolls(view))
                continue
            const area = item.mapToItem(view, 0, 0, item.width, item.height)
            if (view.contentHeight > view.height && (area.y < 0 || area.y + area.height > view.height)) {
                const by = area.y < 0 || area.height > view.height ? area.y : area.y + area.height - view.height
                view.contentY = Math.max(view.originY - view.topMargin,
                                         Math.min(view.contentY + by,
                                                  view.originY + view.contentHeight + view.bottomMargin - view.height))
            }
            if (view.contentWidth > view.width && (area.x < 0 || area.x + area.width > view.width)) {
                const by = area.x < 0 || area.width > view.width ? area.x : area.x + area.width - view.width
                view.contentX = Math.max(view.originX - view.leftMargin,
                                         Math.min(view.contentX + by,
                                                  view.originX + view.contentWidth + view.rightMargin - view.width))
            }
        }
    }
    onFocusItemChanged: reveal.show(reveal.focusItem)
}
