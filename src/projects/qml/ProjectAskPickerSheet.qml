import QtQuick
import Tovrin.Design
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Who should reply, when a mention fits several teammates or nobody: one row per candidate
// (a click is the whole choice), "Ask Tovrin instead", and "Cancel". `candidates` is a list
// model of members (roles memberId, name, email).
MacSheet {
    id: sheet
    objectName: "askPickerSheet"
    property string label
    property var candidates: null
    readonly property int candidateCount: candidates ? candidates.count : 0
    signal pick(string memberId)
    signal askTovrin()

    title: label.length > 0 ? "Who is @" + label + "?" : "Who should reply?"
    closeTitle: "Cancel"
    implicitWidth: 400
    implicitHeight: Math.min(420, 120 + 42 * candidateCount)
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    // The rows scroll when the capped height cannot hold them all.
    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        contentHeight: rows.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
    Column {
        id: rows
        x: 14
        y: 8
        width: scroller.width - 28
        spacing: 1
        // qmllint disable unqualified
        Repeater {
            model: sheet.candidates
            delegate: MacRow {
                id: pickRow
                objectName: "askPickerRow"
                required property string memberId
                required property string name
                required property string email
                title: name
                detail: email
                isSelected: false
                width: parent.width
                Accessible.role: Accessible.Button
                Accessible.name: name
                Accessible.onPressAction: sheet.pick(memberId)
                leading: MacInitial {
                    name: pickRow.name
                    size: 26
                }
                onClicked: sheet.pick(memberId)
            }
        }
        // qmllint enable unqualified
    }
    }

    footer: [
        MacButtonStyle {
            objectName: "askTovrinInstead"
            kind: "secondary"
            text: "Ask Tovrin instead"
            Accessible.name: text
            onClicked: sheet.askTovrin()
        },
        Item {
            Layout.fillWidth: true
        }
    ]
}
