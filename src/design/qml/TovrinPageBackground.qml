import QtQuick

// The background of every page.
Rectangle {
    color: TovrinColor.background
}
