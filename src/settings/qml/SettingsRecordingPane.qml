import QtQuick; Item { implicitHeight: 0 } // replaced by the recording pane
