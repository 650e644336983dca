import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The signed-out screen: a welcome step with the browser sign-ins, the e-mail sign-in and
// sign-up forms and the password reset, one at a time in one scrolling column. Its rules are
// the model's; every account action is the store's.
Item {
    id: root
    required property AccountAuthFlowModel model
    readonly property AccountStore account: root.model.account

    implicitWidth: 520
    implicitHeight: 760
    Accessible.name: "Sign in"
    // The logo plays its entrance only when the flow opens on the welcome step (a form's logo
    // stands still); taken once, when the flow is made.
    property bool logoEnters: root.model.stepName === "welcome"
    // While the window's first frame is still to come, the welcome step shows its logo, its
    // heading and its buttons only: the top bar (invisible there) and the legal line are made
    // right after that frame, in the place and the height kept for them, so nothing moves.
    property bool firstFramePending: false

    Rectangle {
        anchors.fill: parent
        color: TovrinColor.background
    }

    Flickable {
        id: scroller
        // Bound rather than anchored: anchors apply only once the scroller is complete, after its
        // steps, so their layouts and texts were first laid out at no width at all.
        width: parent.width
        height: parent.height
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        clip: true

        Item {
            id: column
            width: Math.min(440, scroller.width)
            x: (scroller.width - width) / 2
            height: Math.max(scroller.height, topBarSlot.height + 8 + stepHost.implicitHeight)

            // Top bar: Back on the forms, an invisible Close on the welcome step.
            OnDemandLoader {
                id: topBarSlot
                x: 24
                y: 8
                width: 38
                height: 38
                active: false
                wanted: !root.firstFramePending || root.model.stepName !== "welcome"
                sourceComponent: AccountPressable {
                    id: topBar
                    objectName: "topBarButton"
                    readonly property bool onWelcome: root.model.stepName === "welcome" // qmllint disable unqualified
                    enabled: !onWelcome
                    opacity: onWelcome ? 0 : (down ? 0.85 : 1)
                    text: onWelcome ? "Close" : "Back"
                    Rectangle { anchors.fill: parent; radius: 19; color: TovrinColor.softChip }
                    TovrinIcon {
                        anchors.centerIn: parent
                        width: 15
                        height: 15
                        name: topBar.onWelcome ? "xmark" : "chevron.left"
                        color: TovrinColor.text
                    }
                    onClicked: root.model.back() // qmllint disable unqualified
                }
            }

            // The current step; the others are hidden. On a step change the new step scales up
            // from 0.98 and fades in while the old one does the reverse, both on one spring, and
            // the one logo moves and resizes from its place on the old step to the new one's.
            Item {
                id: stepHost
                objectName: "authStep"
                x: 24
                y: topBarSlot.y + topBarSlot.height
                width: column.width - 48
                // Set on each step change (not bound to the model, so the step that leaves is
                // still known when the new one is chosen).
                property Item current: welcomeStep
                property Item previous: null
                // 0 when a step change starts, 1 once the new step is in place.
                property real progress: 1
                readonly property bool settled: !stepSpring.running
                implicitHeight: current.implicitHeight
                height: Math.max(implicitHeight, column.height - y)

                function stepItem(name: string): Item {
                    return name === "signIn" ? signInStep : name === "create" ? createStep
                         : name === "forgot" ? forgotStep : welcomeStep
                }
                // How much of a step shows: the new step grows to 1, the old one shrinks to 0.
                function share(step: Item): real {
                    return step === current ? progress : step === previous ? 1 - progress : 0
                }
                function logoPlace(step: Item): Item {
                    if (step === welcomeStep)
                        return welcomeLogoPlace
                    const form = (step as Loader).item
                    return form ? form.logoPlace : null // qmllint disable type
                }
                // The place in this item's coordinates; reading what it rests on keeps the
                // binding that calls this in step with the layout.
                function placeRect(place: Item): rect {
                    if (!place)
                        return Qt.rect(width / 2, 0, 0, 0)
                    void [place.x, place.y, place.width, place.height, place.parent.x, place.parent.y,
                          width, height, current.scale]
                    return place.mapToItem(stepHost, 0, 0, place.width, place.height)
                }

                Connections {
                    target: root.model
                    function onStepChanged() {
                        const next = stepHost.stepItem(root.model.stepName)
                        if (next === stepHost.current)
                            return
                        logo.from = Qt.rect(logo.x, logo.y, logo.width, logo.height)
                        stepHost.previous = stepHost.current
                        stepHost.current = next
                        if (TovrinMotion.reduceMotion) {
                            stepSpring.stop()
                            stepHost.progress = 1
                            stepHost.previous = null
                            return
                        }
                        stepHost.progress = 0
                        stepSpring.restart()
                    }
                }
                // A spring of 0.5 s response, damped to 0.88 of critical.
                SpringAnimation {
                    id: stepSpring
                    target: stepHost
                    property: "progress"
                    to: 1
                    spring: 2.53
                    damping: 0.354
                    epsilon: 0.001
                    onRunningChanged: if (!running) stepHost.previous = null
                }

                ColumnLayout {
                    id: welcomeStep
                    objectName: "welcomeStep"
                    visible: stepHost.current === welcomeStep || stepHost.previous === welcomeStep
                    opacity: Math.min(1, stepHost.share(welcomeStep))
                    scale: 0.98 + 0.02 * stepHost.share(welcomeStep)
                    anchors.fill: parent
                    spacing: 0

                    // The entrance of the title and the buttons: 0 before, 1 in place. It plays
                    // once per flow; with reduced motion both are in place at once.
                    property real titleIn: 0
                    property real buttonsIn: 0
                    function enter() {
                        if (TovrinMotion.reduceMotion) {
                            titleIn = 1
                            buttonsIn = 1
                        } else {
                            welcomeEntrance.start()
                        }
                    }
                    ParallelAnimation {
                        id: welcomeEntrance
                        SequentialAnimation {
                            PauseAnimation { duration: 350 }
                            NumberAnimation {
                                target: welcomeStep; property: "titleIn"; to: 1; duration: 550
                                easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
                            }
                        }
                        SequentialAnimation {
                            PauseAnimation { duration: 500 }
                            ScriptAction { script: buttonsSpring.start() }
                        }
                    }
                    // A spring of 0.6 s response, damped to 0.85 of critical.
                    SpringAnimation {
                        id: buttonsSpring
                        target: welcomeStep; property: "buttonsIn"; to: 1
                        spring: 1.755; damping: 0.285; epsilon: 0.001
                    }

                    // The two gaps share what height is spare, at least 48 each in a window of
                    // the usual height; a low one narrows them to 20 first, so the buttons still
                    // show whole in the smallest window.
                    Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }
                    // Where the logo stands on this step.
                    Item {
                        id: welcomeLogoPlace
                        objectName: "logoPlace"
                        Layout.preferredWidth: 59
                        Layout.preferredHeight: 59 * 265 / 237
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Text {
                        id: title
                        objectName: "welcomeTitle"
                        text: "Welcome to Tovrin"
                        font: TovrinFont.font(28, Font.DemiBold)
                        color: TovrinColor.text
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                        Layout.topMargin: 28
                        // The entrance, once per flow.
                        opacity: welcomeStep.titleIn
                        transform: Translate { y: 10 * (1 - welcomeStep.titleIn) }
                    }
                    Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }
                    ColumnLayout {
                        objectName: "providerButtons"
                        spacing: 10
                        enabled: !root.account.isAuthenticating
                        Layout.fillWidth: true
                        opacity: Math.min(1, welcomeStep.buttonsIn)
                        transform: Translate { y: 18 * (1 - welcomeStep.buttonsIn) }
                        AccountAuthButton {
                            objectName: "appleButton"
                            title: busy ? "Waiting for Apple" : "Continue with Apple"
                            style: "primary"
                            providerIcon: "apple"
                            busy: root.account.isAppleSigningIn
                            Layout.fillWidth: true
                            onClicked: root.model.startProviderSignIn("apple")
                        }
                        AccountAuthButton {
                            objectName: "googleButton"
                            title: busy ? "Waiting for Google" : "Continue with Google"
                            style: "secondary"
                            providerIcon: "google"
                            busy: root.account.oauthSigningInProvider === "google"
                            Layout.fillWidth: true
                            onClicked: root.model.startProviderSignIn("google")
                        }
                        AccountAuthButton {
                            objectName: "outlookButton"
                            title: busy ? "Waiting for Microsoft" : "Continue with Outlook"
                            style: "secondary"
                            providerIcon: "microsoft"
                            busy: root.account.oauthSigningInProvider === "outlook"
                            Layout.fillWidth: true
                            onClicked: root.model.startProviderSignIn("outlook")
                        }
                        AccountAuthButton {
                            objectName: "signUpButton"
                            title: "Sign up"
                            style: "primary"
                            Layout.fillWidth: true
                            onClicked: root.model.goTo("create")
                        }
                        AccountAuthButton {
                            objectName: "logInButton"
                            title: "Log in"
                            style: "outline"
                            Layout.fillWidth: true
                            onClicked: root.model.goTo("signIn")
                        }
                    }
                    // Cancel, the status line and the support link are hidden until a sign-in
                    // shows them: each is compiled and made the first time it shows, so a start
                    // neither compiles nor lays out any of them (nor sets up their fonts).
                    OnDemandLoader {
                        id: cancelLink
                        wanted: root.model.showsCancel
                        visible: wanted
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 10
                        address: "qrc:/Tovrin/Account/AccountTextLink.qml"
                        properties: ({ objectName: "cancelButton", title: "Cancel", underline: false,
                                     textFont: TovrinFont.font(14, Font.DemiBold) })
                        Binding {
                            target: cancelLink.item
                            property: "color"
                            value: TovrinColor.secondaryText
                            when: cancelLink.item !== null
                        }
                        Connections {
                            target: cancelLink.item
                            ignoreUnknownSignals: true
                            function onActivated() { root.model.cancelProviderSignIn() }
                        }
                    }
                    OnDemandLoader {
                        id: statusLine
                        wanted: root.model.statusText !== ""
                        // Shown while its line is, and while the line fades out. Its item is
                        // read as an item: naming the line's own type would load its file with
                        // the page.
                        visible: item !== null && (root.model.statusText !== "" || (item as Item).opacity > 0)
                        Layout.fillWidth: true
                        Layout.topMargin: 14
                        address: "qrc:/Tovrin/Account/AccountStatusLine.qml"
                        // A line that comes after the step opened reaches it as a change, so it
                        // fades in as every later line does; a step that opens with one shows it
                        // at once.
                        properties: ({ objectName: "statusLine", model: root.model,
                                       line: statusLine.madeOnCompletion ? root.model.statusText : "" })
                        Binding {
                            target: statusLine.item
                            property: "line"
                            value: root.model.statusText
                            when: statusLine.item !== null
                        }
                    }
                    OnDemandLoader {
                        wanted: root.model.showsContactSupport
                        visible: wanted
                        Layout.alignment: Qt.AlignHCenter
                        address: "qrc:/Tovrin/Account/AccountContactSupport.qml"
                        properties: ({ model: root.model })
                    }
                    OnDemandLoader {
                        id: legalLine
                        objectName: "legalLineSlot"
                        wanted: !root.firstFramePending
                        Layout.fillWidth: true
                        Layout.topMargin: 16
                        Layout.bottomMargin: 12
                        // Until it is made, the height its lines will take.
                        Layout.preferredHeight: item ? -1 : legalMetrics.heightAt(width)
                        address: "qrc:/Tovrin/Account/AccountLegalLine.qml"
                    }
                }

                // The other steps are made when first shown: the window's first frame is the
                // welcome step's alone, and their text fields' controls load with them. Once
                // made, a step stays, as its fields' state does.
                StepLoader {
                    id: signInStep
                    objectName: "signInStep"
                    shown: stepHost.current === signInStep
                    leaving: stepHost.previous === signInStep
                    share: stepHost.share(signInStep)
                    address: "qrc:/Tovrin/Account/AccountEmailForm.qml"
                    settings: ({ model: root.model, creating: false })
                }
                StepLoader {
                    id: createStep
                    objectName: "createStep"
                    shown: stepHost.current === createStep
                    leaving: stepHost.previous === createStep
                    share: stepHost.share(createStep)
                    address: "qrc:/Tovrin/Account/AccountEmailForm.qml"
                    settings: ({ model: root.model, creating: true })
                }

                StepLoader {
                    id: forgotStep
                    objectName: "forgotStep"
                    shown: stepHost.current === forgotStep
                    leaving: stepHost.previous === forgotStep
                    share: stepHost.share(forgotStep)
                    address: "qrc:/Tovrin/Account/AccountForgotForm.qml"
                    settings: ({ model: root.model })
                }

                // The one logo of every step, over the steps at the current step's place; during
                // a step change on its way there from where it stood.
                TovrinLogoMark {
                    id: logo
                    objectName: "authLogo"
                    property rect from: Qt.rect(0, 0, 0, 0)
                    readonly property rect to: stepHost.placeRect(stepHost.logoPlace(stepHost.current))
                    readonly property real p: stepHost.previous ? stepHost.progress : 1
                    animated: root.logoEnters
                    reduceMotion: TovrinMotion.reduceMotion
                    x: from.x + (to.x - from.x) * p
                    y: from.y + (to.y - from.y) * p
                    width: from.width + (to.width - from.width) * p
                    height: from.height + (to.height - from.height) * p
                }

                Component.onCompleted: current = stepItem(root.model.stepName)
            }
        }
    }

    Component.onCompleted: {
        root.logoEnters = root.logoEnters // no longer follows the step
        const first = !root.model.appeared
        root.model.appeared = true
        if (first) {
            welcomeStep.enter()
        } else {
            welcomeStep.titleIn = 1
            welcomeStep.buttonsIn = 1
        }
    }

    // The legal line's height at a width, before it is made: its words wrapped as its text
    // wraps them, in its font (the sentence as the line writes it, without its links' marks).
    FontMetrics {
        id: legalMetrics
        font: TovrinFont.font(14, Font.Normal)
        function heightAt(width: real): real {
            const words = "By continuing you agree to the Terms and Privacy Policy.".split(" ")
            let lines = 1
            let line = ""
            for (const word of words) {
                const longer = line === "" ? word : line + " " + word
                if (line !== "" && legalMetrics.advanceWidth(longer) > width) {
                    ++lines
                    line = word
                } else {
                    line = longer
                }
            }
            // A text's lines stand on whole pixels.
            return lines * Math.ceil(legalMetrics.lineSpacing)
        }
    }

    // ---- Pieces every step uses

    component StepLoader: Loader {
        // The step's file, and what it is made with.
        property url address
        property var settings: ({})
        // Whether this is the current step.
        property bool shown: false
        property bool made: false
        onShownChanged: if (shown) made = true
        Component.onCompleted: {
            if (shown)
                made = true
            setSource(address, settings)
        }
        active: shown || made
        // Whether this step is the one leaving, and how much of it shows, during a step change.
        property bool leaving: false
        property real share: 1
        visible: shown || leaving
        opacity: Math.min(1, share)
        scale: 0.98 + 0.02 * share
        anchors.fill: parent
    }
}
