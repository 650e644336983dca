import QtQuick
import Tovrin.Design

// The background of every page.
Rectangle {
    color: TovrinColor.background
}
