import QtQuick; SettingsNotificationsPage { implicitHeight: 320 } // replaced by the notifications pane
