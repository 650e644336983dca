import QtQuick
import QtQuick.Layouts
import Tovrin.Account
import Tovrin.Design

// The sign-in steps' link to the support page.
AccountTextLink {
    required property AccountAuthFlowModel model
    opensPage: true
    objectName: "contactSupportLink"
    visible: model.showsContactSupport
    title: "Contact support"
    url: AccountLegalLinks.signupHelpURL
    Layout.alignment: Qt.AlignHCenter
}
