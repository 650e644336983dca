import QtQuick
import Tovrin.Account
import Tovrin.Design

// The account screen: the sign-in flow while signed out, the account page once signed in,
// cross-faded in 0.3 s (ease in and out) when that changes; at once with reduced motion. A fresh flow starts on its welcome step each time.
Item {
    id: root
    // The store the flow and the page work on.
    required property AccountStore account
    readonly property bool signedIn: account.isSignedIn
    // Whether the window's first frame with this screen is still to come (the root view says so
    // at start): the sign-in page makes what that frame does not need right after it.
    property bool firstFramePending: false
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
        Behavior on opacity {
            enabled: !TovrinMotion.reduceMotion
            NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
        }
        sourceComponent: AccountAuthFlow {
            firstFramePending: root.firstFramePending // qmllint disable unqualified
            model: AccountAuthFlowModel { account: root.account } // qmllint disable unqualified
        }
    }

    Loader {
        id: page
        objectName: "accountSignedInPage"
        anchors.fill: parent
        active: opacity > 0
        opacity: root.signedIn ? 1 : 0
        Behavior on opacity {
            enabled: !TovrinMotion.reduceMotion
            NumberAnimation { duration: 300; easing.type: Easing.BezierSpline; easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1] }
        }
        // By address: the account page's types load when it is first shown, not with the
        // sign-in flow.
        Component.onCompleted: setSource("qrc:/Tovrin/Account/AccountPageHost.qml", { account: root.account })
    }
    Connections {
        target: page.item
        ignoreUnknownSignals: true
        function onBack() { root.back() }
    }
}
