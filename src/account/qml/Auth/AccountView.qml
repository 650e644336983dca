import QtQuick
import Tovrin.Account
import Tovrin.Design

// The account screen: the sign-in flow while signed out, the account page once signed in,
// cross-faded when that changes. A fresh flow starts on its welcome step each time.
Item {
    id: root
    readonly property bool signedIn: AccountStore.isSignedIn
    // The account page's Back: the host decides what it closes.
    signal back()

    implicitWidth: 520
    implicitHeight: 760

    Rectangle {
        anchors.fill: parent
        color: TovrinColor.background
    }

    Loader {
        id: flow
        objectName: "accountAuthFlow"
        anchors.fill: parent
        active: opacity > 0
        opacity: root.signedIn ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 250 } }
        sourceComponent: AccountAuthFlow {
            model: AccountAuthFlowModel { account: AccountStore }
        }
    }

    Loader {
        id: page
        objectName: "accountSignedInPage"
        anchors.fill: parent
        active: opacity > 0
        opacity: root.signedIn ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 250 } }
        // By address: the account page's types load when it is first shown, not with the
        // sign-in flow.
        source: "qrc:/Tovrin/Account/AccountPageHost.qml"
    }
    Connections {
        target: page.item
        ignoreUnknownSignals: true
        function onBack() { root.back() }
    }
}
