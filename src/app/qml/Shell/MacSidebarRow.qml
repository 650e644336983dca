import QtQuick
import QtQuick.Controls.Basic
import Tovrin.App
import Tovrin.Design

// The one row of the sidebar's lists: a glyph, a one-line title, one trailing mark, a More
// menu (pin, delete) while the pointer is over it and an optional disclosure chevron. It holds
// no data: every action is a signal its builder answers. The More menu also opens from the
// keyboard (the Menu key, Shift+F10) and by a right click on the row; closed, it gives the
// keyboard back to the row.
AbstractButton {
    id: row
    // The one mark a row shows at its end.
    enum TrailingMark { NoMark, MoreMark, LoadingMark, NewMark, PinnedMark, DetailMark }
    property string title
    // The symbol drawn as the leading glyph.
    property string symbol
    property bool isItem: true
    property string detail
    property bool isChild: false
    property string leading
    property string tooltip
    property bool isNew: false
    property bool isLoading: false
    property bool isSelected: false
    // -1: no chevron, 0: collapsed, 1: expanded
    property int disclosure: -1
    property bool hasDisclosureAction: disclosure >= 0
    property bool isDropTarget: false
    property bool isPinned: false
    property bool hasPin: false
    property bool hasDelete: false
    readonly property bool hasMenu: hasPin || hasDelete
    readonly property bool isHovered: hovered
    readonly property bool isMoreHovered: moreButton !== null && moreButton.containsMouse // qmllint disable type
    // The More menu is open (from the pointer or the keyboard).
    readonly property bool isMenuOpen: moreButton !== null && moreButton.trigger.menu !== null // qmllint disable type
    // The tooltip and the More button (over the trailing place while the pointer is over the
    // row) are made the first time the pointer comes over the row, and kept (the More button's
    // menu outlives the hover that opened it).
    property Item moreButton: null
    property Item hoverTip: null
    function makeHoverParts() {
        if (!row.hovered)
            return
        if (row.hoverTip === null)
            row.hoverTip = tipMaker.createObject(row)
        if (row.moreButton === null && row.hasMenu)
            row.moreButton = moreMaker.createObject(row)
    }
    // Opens the row's More menu: under its More button from the keyboard, at the pointer for a
    // right click.
    function openMenu(byKey: bool, at: point) {
        if (!row.hasMenu)
            return
        if (row.moreButton === null)
            row.moreButton = moreMaker.createObject(row)
        const trigger = row.moreButton.trigger
        if (byKey)
            trigger.popupAt(row, row.moreButton.x, row.height + 2, true)
        else
            trigger.popupAt(row, at.x, at.y, false)
    }
    Keys.onMenuPressed: row.openMenu(true, Qt.point(0, 0))
    Keys.onPressed: function (event) {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            row.openMenu(true, Qt.point(0, 0))
            event.accepted = true
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: function (point) { row.openMenu(false, point.position) }
    }
    onHoveredChanged: row.makeHoverParts()
    onHasMenuChanged: row.makeHoverParts()
    Component.onCompleted: {
        row.makeDisclosure()
        row.makeHoverParts()
        row.makeFocusRing()
        row.makeLeading()
    }

    signal pinToggled()
    signal deleteRequested()
    signal disclosureToggled()

    function menuItems() {
        const pin = { title: row.isPinned ? "Unpin" : "Pin", systemImage: row.isPinned ? "pin.slash" : "pin",
                      action: function () { row.pinToggled() } }
        const remove = { title: "Delete", systemImage: "trash", action: function () { row.deleteRequested() } }
        return (row.hasPin ? [pin] : []).concat(row.hasDelete ? [remove] : [])
    }

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    // The focus ring is made the first time the keyboard brings focus to the row, and then kept:
    // a list's rows carry none until then.
    property FocusRing focusRing: null
    function makeFocusRing() {
        if (row.visualFocus && row.focusRing === null)
            row.focusRing = ringMaker.createObject(row, { target: row }) as FocusRing
    }
    onVisualFocusChanged: row.makeFocusRing()
    Component {
        id: ringMaker
        FocusRing { radius: 8 }
    }
    implicitHeight: 30
    implicitWidth: 200
    leftPadding: isChild ? 40 : 10
    // The chevron's place at the end, when the row has one.
    rightPadding: disclosure >= 0 ? 36 : 10
    topPadding: 0
    bottomPadding: 0

    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.selected: row.isSelected
    Accessible.onPressAction: row.clicked()

    background: Rectangle {
        radius: 8
        color: (row.isSelected || row.isDropTarget) ? TovrinColor.softChip
             : row.hovered ? TovrinColor.softChipHover
             : "transparent"
        border.width: row.isDropTarget ? 1 : 0
        border.color: TovrinColor.sidebarDropEdge
    }

    // The leading text's loader is made the first time the row has one, and then kept: its font
    // is one no other row draws.
    property Loader leadingLoader: null
    function makeLeading() {
        if (row.leading !== "" && row.leadingLoader === null && row.contentItem !== null)
            row.leadingLoader = leadingMaker.createObject(row.contentItem) as Loader
    }
    onLeadingChanged: row.makeLeading()

    // The glyph or the leading text, the title and the trailing mark in a row, placed by hand
    // where a row layout places them: its width rounded to whole pixels, the mark's start on a
    // whole pixel, 10 between them. A layout reads the title's natural width before it gives the
    // title its own, and the title was laid out twice.
    contentItem: Item { // qmllint disable deferred-property-id
        id: content
        readonly property int span: Math.round(width)

        Item {
            visible: row.leading === "" && row.symbol !== ""
            width: 20
            height: 20
            y: (content.height - height) / 2
            TovrinIcon {
                anchors.centerIn: parent
                name: row.symbol
                readonly property real side: row.isItem ? 12.5 : 14
                implicitWidth: side
                implicitHeight: side
                color: row.isItem ? TovrinColor.sidebarGlyph : TovrinColor.text
            }
        }
        Text {
            objectName: "rowTitle"
            x: row.leading !== "" || row.symbol !== "" ? 30 : 0
            y: (content.height - height) / 2
            width: (trailing.visible ? trailing.x - 10 : content.span) - x
            text: row.title
            textFormat: Text.PlainText
            font: TovrinFont.font(13.5, (row.isSelected || row.isNew) ? Font.Medium : Font.Normal)
            color: TovrinColor.text
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        // The trailing mark: the first that applies. The detail is this item's own text; any
        // other mark is made only while it shows, so a long list carries one per row at most.
        Text {
            id: trailing
            objectName: "rowTrailing"
            readonly property int mark: row.hasMenu && (row.hovered || row.isMenuOpen) ? MacSidebarRow.MoreMark
                                      : row.isLoading ? MacSidebarRow.LoadingMark
                                      : row.isNew ? MacSidebarRow.NewMark
                                      : row.isPinned ? MacSidebarRow.PinnedMark
                                      : row.detail !== "" ? MacSidebarRow.DetailMark : MacSidebarRow.NoMark
            visible: mark !== MacSidebarRow.NoMark
            // The mark's place: the detail's own width, a fixed one for the others (made in
            // its middle). The text keeps its own width: bound to its implicit width, which its
            // layout changes while the width is set, it would loop.
            readonly property real box: mark === MacSidebarRow.DetailMark ? implicitWidth
                                      : (mark === MacSidebarRow.MoreMark ? 16 : 14)
            x: Math.floor(content.span - box)
            y: (content.height - height) / 2
            height: 16
            text: mark === MacSidebarRow.DetailMark ? row.detail : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
            font: TovrinFont.font(12, Font.Normal)
            color: TovrinColor.secondaryText

            readonly property Component made: mark === MacSidebarRow.LoadingMark ? spinnerMark
                                            : mark === MacSidebarRow.NewMark ? newMark
                                            : mark === MacSidebarRow.PinnedMark ? pinnedMark : null
            // Its loader is made with the first mark that needs one, and then kept.
            property Loader marks: null
            function makeMarks() {
                if (trailing.made !== null && trailing.marks === null)
                    trailing.marks = marksMaker.createObject(trailing) as Loader
            }
            onMadeChanged: trailing.makeMarks()
            Component.onCompleted: trailing.makeMarks()
        }
    }
    Component {
        id: leadingMaker
        Loader {
            objectName: "rowLeading"
            visible: row.leading !== "" // qmllint disable unqualified
            active: row.leading !== "" // qmllint disable unqualified
            width: 20
            y: (content.height - height) / 2 // qmllint disable unqualified
            sourceComponent: Text {
                text: row.leading // qmllint disable unqualified
                font: TovrinFont.font(12, Font.Medium)
                color: TovrinColor.secondaryText
                horizontalAlignment: Text.AlignHCenter
            }
        }
    }
    Component {
        id: marksMaker
        Loader {
            x: Math.round((trailing.box - width) / 2) // qmllint disable unqualified
            anchors.verticalCenter: parent.verticalCenter
            active: trailing.made !== null // qmllint disable unqualified
            sourceComponent: trailing.made // qmllint disable unqualified
        }
    }
    Component {
        id: spinnerMark
        TovrinSpinner {
            objectName: "rowProgress"
            running: true
            reduceMotion: AppServices.reduceMotion
            width: 14
            height: 14
            padding: 0
            Accessible.name: "Creating"
        }
    }
    Component {
        id: newMark
        MacNewDot {
            objectName: "rowNewDot"
            reduceMotion: AppServices.reduceMotion
        }
    }
    Component {
        id: pinnedMark
        TovrinIcon {
            objectName: "rowPinned"
            name: "pin"
            implicitWidth: 10
            implicitHeight: 10
            color: TovrinColor.sidebarPin
            Accessible.role: Accessible.StaticText
            Accessible.name: "Pinned"
        }
    }

    // qmllint disable unqualified
    // The row's tooltip, beside the row (not over the page next to it).
    Component {
        id: tipMaker
        MacHoverTip {
            anchors.fill: parent
            shown: row.hovered && !row.isMoreHovered
            delay: 800
            text: row.tooltip !== "" ? row.tooltip : row.title
        }
    }
    Component {
        id: moreMaker
        Rectangle {
            objectName: "rowMore"
            readonly property bool containsMouse: moreArea.containsMouse
            readonly property MacMenuTrigger trigger: moreTrigger
            visible: row.hasMenu && (row.hovered || row.isMenuOpen)
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: row.disclosure >= 0 ? 28 : 5
            width: 22
            height: 22
            radius: 6
            color: moreArea.containsMouse ? TovrinColor.softChip : "transparent"
            TovrinIcon {
                anchors.centerIn: parent
                name: "ellipsis"
                implicitWidth: 12
                implicitHeight: 12
                color: moreArea.containsMouse ? TovrinColor.sidebarGlyphHover : TovrinColor.sidebarGlyph
            }
            MouseArea {
                id: moreArea
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
            }
            MacMenuTrigger {
                id: moreTrigger
                objectName: "rowMoreMenu"
                anchors.fill: parent
                // The row is the keyboard's stop, not this button under the pointer.
                activeFocusOnTab: false
                focusBack: row
                label: "More for " + row.title
                items: row.menuItems
            }
            MacHoverTip {
                anchors.fill: parent
                shown: moreArea.containsMouse
                text: "More"
            }
        }
    }

    // The chevron that shows or hides a class's lectures: its loader is made the first time the
    // row has one, and then kept.
    property Loader disclosureLoader: null
    function makeDisclosure() {
        if (row.disclosure >= 0 && row.hasDisclosureAction && row.disclosureLoader === null)
            row.disclosureLoader = disclosureMaker.createObject(row) as Loader
    }
    onDisclosureChanged: row.makeDisclosure()
    onHasDisclosureActionChanged: row.makeDisclosure()
    Component {
        id: disclosureMaker
        Loader {
            active: row.disclosure >= 0 && row.hasDisclosureAction
            width: 22
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 4
            sourceComponent: AbstractButton {
                id: chevron
                objectName: "rowDisclosure"
                background: null
                focusPolicy: Qt.TabFocus
                FocusRing { target: chevron; radius: 6 }
                onClicked: row.disclosureToggled()
                readonly property string label: row.disclosure === 1 ? "Hide " + row.title + " lectures" : "Show " + row.title + " lectures"
                Accessible.role: Accessible.Button
                Accessible.name: label
                Accessible.onPressAction: row.disclosureToggled()
                MacHoverTip {
                    id: disclosureTip
                    anchors.fill: parent
                    text: row.disclosure === 1 ? "Hide lectures" : "Show lectures"
                }
                onHoveredChanged: disclosureTip.shown = hovered
                contentItem: Item {
                    TovrinIcon {
                        anchors.centerIn: parent
                        name: "chevron.right"
                        implicitWidth: 10
                        implicitHeight: 10
                        rotation: row.disclosure === 1 ? 90 : 0
                        color: TovrinColor.sidebarChevron
                    }
                }
            }
        }
    }
    // qmllint enable unqualified
}
