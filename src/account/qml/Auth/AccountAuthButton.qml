import QtQuick
import Tovrin.Account
import Tovrin.Design

// The full-width capsule button of the sign-in screens. It never disables itself: a press
// while busy still emits clicked, so screens that must not repeat an action block it.
AccountPressable {
    id: control
    property string title
    // "primary", "secondary" or "outline".
    property string style: "primary"
    // "none", "apple", "google" or "microsoft".
    property string providerIcon: "none"
    property bool busy: false

    readonly property color contentColor: style === "primary" ? TovrinColor.onPrimaryAction
                                         : style === "secondary" ? TovrinColor.inkOnLight : TovrinColor.text

    text: title
    leftPadding: 20
    rightPadding: 20
    topPadding: 8
    bottomPadding: 8
    implicitWidth: 320
    implicitHeight: Math.max(52, label.implicitHeight + topPadding + bottomPadding)
    focusRadius: height / 2

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: control.style === "primary" ? TovrinColor.primaryAction
             : control.style === "secondary" ? AccountColor.accountFieldFill : "transparent"
        border.width: 1
        border.color: control.style === "outline" ? AccountColor.accountFieldBorder : "transparent"
    }

    Row {
        id: label
        objectName: "authButtonLabel"
        anchors.centerIn: parent
        spacing: 10
        readonly property real leading: lead.visible ? lead.width + spacing : 0

        Item {
            id: lead
            visible: control.busy || control.providerIcon !== "none"
            width: control.busy ? 18 : control.providerIcon === "microsoft" ? 16 : 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            // Only the mark shown is made: a screen of provider buttons carries one each.
            Loader {
                anchors.fill: parent
                active: !control.busy
                sourceComponent: control.providerIcon === "apple" ? appleMark
                               : control.providerIcon === "google" ? googleMark
                               : control.providerIcon === "microsoft" ? microsoftMark : null
            }
            // By address: its shape's module loads with the first button that is busy.
            Loader {
                id: spinner
                anchors.fill: parent
                active: control.busy
                Component.onCompleted: setSource("qrc:/Tovrin/Account/AccountSpinner.qml",
                                                 { objectName: "authButtonSpinner" })
                Binding {
                    target: spinner.item
                    property: "color"
                    value: control.contentColor
                    when: spinner.item !== null
                }
            }
        }
        Text {
            id: titleText
            objectName: "authButtonTitle"
            text: control.title
            textFormat: Text.PlainText
            color: control.contentColor
            font: TovrinFont.font(16, Font.DemiBold)
            maximumLineCount: 1
            elide: Text.ElideRight
            // Shrinks to 0.8 of its size before it is cut.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 13
            // The whole title's advance, which is what the fitting measures: the ink's narrower
            // bounds would shrink a title that fits.
            width: Math.min(Math.ceil(fullWidth.advanceWidth), control.availableWidth - label.leading)
            anchors.verticalCenter: parent.verticalCenter
            TextMetrics { id: fullWidth; font: titleText.font; text: titleText.text }
        }
    }

    // qmllint disable unqualified
    Component {
        id: appleMark
        Item {
            TovrinIcon {
                name: "apple.logo"
                color: control.contentColor
                width: 18
                height: 18
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -1
            }
        }
    }
    Component {
        id: googleMark
        AccountGoogleMark {}
    }
    Component {
        id: microsoftMark
        Item {
            AccountMicrosoftMark {
                width: 16
                height: 16
                anchors.centerIn: parent
            }
        }
    }
    // qmllint enable unqualified
}
