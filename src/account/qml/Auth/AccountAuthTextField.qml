import QtQuick
import Tovrin.Account
import Tovrin.Design

// The large sign-in field: its label floats up when the field is focused or filled, a click
// anywhere on it focuses it, and password kinds carry a show/hide toggle. The form owns which
// field has the focus: `focusField` is the form's state, `focusTaken` asks the form to move it
// here.
AccountSoftField {
    id: root
    property string label
    property string text
    // "email", "password" or "newPassword".
    property string kind: "email"
    // This field's identity in the form's focus, an AccountAuthField case.
    property int field: AccountAuthField.Email
    // The form's focus: an AccountAuthField case, or undefined while no field has it.
    property var focusField
    property int enterKeyType: Qt.EnterKeyNext
    property bool revealed: false

    readonly property bool secret: kind === "password" || kind === "newPassword"
    readonly property bool focused: entry.activeFocus || focusField === field
    readonly property bool raised: focused || text.length > 0
    readonly property alias input: entry

    signal focusTaken()
    signal submitted()

    implicitWidth: 392
    implicitHeight: 58
    active: root.focused
    // Qt gives a password edit no accessible name (so nothing derived from its text leaks): a
    // secret field is named by the group around its entry, and the entry describes itself.
    Accessible.role: Accessible.Grouping
    Accessible.name: root.label
    Accessible.ignored: !root.secret

    // The form moves the focus here, or clears it.
    onFocusFieldChanged: {
        if (root.focusField === root.field)
            entry.forceActiveFocus()
        else if (entry.activeFocus)
            entry.focus = false
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onPressed: (mouse) => { entry.forceActiveFocus(); mouse.accepted = false }
    }

    Text {
        id: floating
        text: root.label
        textFormat: Text.PlainText
        font: TovrinFont.font(16, Font.Normal)
        // The field keeps its light fill in either appearance (as the sign-in screens do).
        color: TovrinColor.inkOnLightFaint
        x: 18
        width: entry.width
        elide: Text.ElideRight
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: root.raised ? -11 : 0
        scale: root.raised ? 0.78 : 1
        transformOrigin: Item.Left
        Behavior on scale { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Behavior on anchors.verticalCenterOffset { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
    }

    TextInput {
        id: entry
        objectName: "authFieldInput"
        x: 18
        width: root.width - 36 - (eye.visible ? eye.width + 10 : 0)
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 8
        font: TovrinFont.font(16, Font.Normal)
        color: TovrinColor.inkOnLight
        selectionColor: TovrinColor.softChip
        selectedTextColor: TovrinColor.inkOnLight
        clip: true
        selectByMouse: true
        // A bare TextInput is no Tab stop: Tab walks the form's fields as in any sign-in form.
        activeFocusOnTab: true
        echoMode: root.secret && !root.revealed ? TextInput.Password : TextInput.Normal
        inputMethodHints: (root.kind === "email" ? Qt.ImhEmailCharactersOnly : Qt.ImhSensitiveData)
                          | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        EnterKey.type: root.enterKeyType
        text: root.text
        onTextChanged: if (root.text !== text) root.text = text
        onActiveFocusChanged: if (activeFocus && root.focusField !== root.field) root.focusTaken()
        onAccepted: root.submitted()
        Accessible.role: Accessible.EditableText
        Accessible.name: root.label
        Accessible.description: root.label
        Accessible.passwordEdit: root.secret && !root.revealed
        TextLengthGuard { target: entry; limit: lineLimit }
    }

    AccountPressStyle {
        id: eye
        objectName: "revealButton"
        visible: root.secret
        width: 30
        height: 30
        x: root.width - 18 - width
        anchors.verticalCenter: parent.verticalCenter
        padding: 7
        focusPolicy: Qt.NoFocus
        text: root.revealed ? "Hide password" : "Show password"
        Accessible.name: text
        Accessible.role: Accessible.Button
        contentItem: TovrinIcon {
            name: root.revealed ? "eye.slash" : "eye"
            color: TovrinColor.inkOnLightFaint
        }
        onClicked: root.revealed = !root.revealed
    }
}
