import QtQuick

// The desktop's keys between the tabs of a bar, while the bar shows: Ctrl+Tab and Ctrl+PgDown
// choose the next tab, Ctrl+Shift+Tab and Ctrl+PgUp the one before, round the ends. Put one in
// the bar: TabKeys { count: tabs.length; current: selectedIndex; onChosen: index => ... }
Item {
    id: keys
    required property int count
    // The selected tab's place in the bar, -1 when none is.
    required property int current
    signal chosen(int index)

    function step(by: int) {
        if (keys.count < 2)
            return
        const from = keys.current < 0 ? (by > 0 ? -1 : 0) : keys.current
        keys.chosen((from + by + keys.count) % keys.count)
    }
    Shortcut {
        // Shift+Tab reaches the window as Backtab.
        sequences: ["Ctrl+Tab", "Ctrl+PgDown"]
        enabled: keys.visible && keys.count > 1
        onActivated: keys.step(1)
    }
    Shortcut {
        sequences: ["Ctrl+Shift+Tab", "Ctrl+Shift+Backtab", "Ctrl+Backtab", "Ctrl+PgUp"]
        enabled: keys.visible && keys.count > 1
        onActivated: keys.step(-1)
    }
}
