import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A rounded search field with a clear button while it holds text. It takes at most
// `maximumLength` characters; a paste beyond that is cut, with a note under the field.
Rectangle {
    id: root
    property string text
    property string prompt
    property alias field: field
    property int maximumLength: guard.searchLimit
    readonly property bool wasCut: guard.cut

    TextLengthGuard {
        id: guard
        target: field
        limit: root.maximumLength
    }

    implicitWidth: 220
    implicitHeight: 30
    radius: 8
    color: TovrinColor.softChip

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8

        TovrinIcon {
            name: "magnifyingglass"
            color: TovrinColor.secondaryText
            implicitWidth: 12
            implicitHeight: 12
        }
        TextField {
            id: field
            Layout.fillWidth: true
            placeholderText: root.prompt
            placeholderTextColor: TovrinColor.secondaryText
            color: TovrinColor.text
            font: MacType.body
            background: null
            padding: 0
            selectByMouse: true
            text: guard.fitted(root.text)
            onTextChanged: if (guard.isEdit(text, root.text)) root.text = text
        }
        AbstractButton {
            id: clearButton
            objectName: "clearButton"
            visible: field.text.length > 0
            implicitWidth: 14
            implicitHeight: 14
            padding: 0
            focusPolicy: Qt.TabFocus
            FocusRing { target: clearButton; radius: width / 2 }
            Accessible.name: "Clear"
            contentItem: TovrinIcon {
                name: "xmark.circle.fill"
                color: TovrinColor.secondaryText
            }
            onClicked: {
                // Pressed from the keyboard, the focus goes back to the emptied field.
                const fromKeyboard = clearButton.activeFocus
                root.text = ""
                if (fromKeyboard)
                    field.forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }

    // Said under the field once a paste or a drop was cut to what the field takes.
    Text {
        objectName: "limitNote"
        visible: guard.cut
        anchors.top: parent.bottom
        anchors.topMargin: 2
        anchors.left: parent.left
        anchors.right: parent.right
        z: 1
        text: guard.note
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font: MacType.detail
        color: TovrinColor.systemRed
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
