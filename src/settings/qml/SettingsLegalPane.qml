import QtQuick; Item { property string pageId } // replaced by the legal pane
