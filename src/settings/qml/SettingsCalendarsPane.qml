import QtQuick; Item { implicitHeight: 0 } // replaced by the calendars pane
