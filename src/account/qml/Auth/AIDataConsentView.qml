import QtQuick
import QtQuick.Controls.Basic

import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The AI-data notice shown once per account on this computer: which services receive what,
// the privacy policy, and agree or sign out.
Item {
    id: root
    required property AIDataConsentViewModel model

    implicitWidth: 520
    implicitHeight: 640
    Accessible.role: Accessible.Dialog
    Accessible.name: "How Tovrin uses AI"

    Rectangle {
        anchors.fill: parent
        color: TovrinColor.background
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        objectName: "consentScroller"
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // A bar, shown for as long as the window is shorter than the content: without it
        // nothing tells that the buttons lie further down.
        ScrollBar.vertical: ScrollBar {
            policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: column
            width: Math.min(440, scroller.width) - 48
            x: (scroller.width - width) / 2
            spacing: 22

            TovrinLogoMark {
                animated: false
                Layout.preferredWidth: 31
                Layout.preferredHeight: 31 * 265 / 237
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 60
            }
            Text {
                text: "How Tovrin uses AI"
                font: TovrinFont.font(28, Font.DemiBold)
                color: TovrinColor.text
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Column {
                spacing: 16
                Layout.fillWidth: true
                Repeater {
                    model: root.model.rows
                    delegate: RowLayout {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "consentRow" + index
                        spacing: 14
                        width: parent.width
                        Item {
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 20
                            Layout.alignment: Qt.AlignTop
                            TovrinIcon {
                                anchors.centerIn: parent
                                width: 18
                                height: 18
                                name: row.modelData.symbol
                                color: TovrinColor.text
                            }
                        }
                        Text {
                            text: row.modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: TovrinFont.font(15.5, Font.Normal)
                            color: TovrinColor.text
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                    }
                }
            }
            AccountTextLink {
                objectName: "privacyButton"
                title: "Read the Privacy Policy"
                opensPage: true
                url: AccountLegalLinks.publicURL("privacy")
                textFont: TovrinFont.font(14.5, Font.DemiBold)
                underline: false
                Layout.alignment: Qt.AlignHCenter
            }
            AccountAuthButton {
                objectName: "agreeButton"
                title: "Agree and continue"
                style: "primary"
                Layout.fillWidth: true
                onClicked: root.model.agree()
            }
            AccountAuthButton {
                objectName: "signOutButton"
                title: "Sign out"
                style: "outline"
                Layout.fillWidth: true
                onClicked: root.model.signOut()
            }
        }
    }
}
