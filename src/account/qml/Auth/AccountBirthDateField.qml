import QtQuick
import QtQuick.Controls.Basic
import Tovrin.Account
import Tovrin.Design

// The typed date of birth: digits become MM/DD/YYYY as they are typed. Once the text needs
// no rewrite, `settled` hands it to the owner, which decides whether it is a date. The text
// starts empty whenever the field is created.
AccountSoftField {
    id: root
    readonly property alias text: entry.text
    readonly property alias input: entry
    signal settled(string text)

    implicitWidth: 392
    implicitHeight: 58
    active: false

    TextField {
        id: entry
        objectName: "birthDateInput"
        anchors.fill: parent
        leftPadding: 18
        rightPadding: 18
        background: null
        font: TovrinFont.font(16, Font.Normal)
        color: TovrinColor.inkOnLight
        placeholderText: "Date of birth (MM/DD/YYYY)"
        placeholderTextColor: TovrinColor.inkOnLightFaint
        selectByMouse: true
        inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
        Accessible.name: "Date of birth (MM/DD/YYYY)"
        Accessible.role: Accessible.EditableText
        onTextChanged: {
            const formatted = AccountBirthDate.rewrite(text)
            if (formatted !== text)
                text = formatted // runs this again with the rewritten text
            else
                root.settled(text)
        }
        TextLengthGuard { target: entry; limit: lineLimit }
    }
}
