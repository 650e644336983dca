import QtQuick
import Tovrin.Account
import Tovrin.Design

// "By continuing you agree to the Terms and Privacy Policy." with the two pages as underlined
// links to the public site. A page without a usable address is plain text.
Text {
    id: line
    readonly property url termsURL: AccountLegalLinks.publicURL("terms")
    readonly property url privacyURL: AccountLegalLinks.publicURL("privacy")

    function link(url, title) {
        const address = String(url)
        if (address === "")
            return title
        const safe = address.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;")
        return "<a href=\"" + safe + "\" style=\"color: " + AccountLegalLinks.legalBlue
               + "; text-decoration: underline\">" + title + "</a>"
    }

    // Our own fixed sentence: the only rich text here.
    textFormat: Text.RichText
    text: "By continuing you agree to the " + link(termsURL, "Terms") + " and "
          + link(privacyURL, "Privacy Policy") + "."
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignHCenter
    font: TovrinFont.font(14, Font.Normal)
    color: TovrinColor.secondaryText
    linkColor: AccountLegalLinks.legalBlue
    onLinkActivated: (address) => Qt.openUrlExternally(address)
    Accessible.role: Accessible.StaticText
    Accessible.name: "By continuing you agree to the Terms and Privacy Policy."

    HoverHandler { cursorShape: line.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }

    // The two links as controls a screen reader can press.
    Item {
        objectName: "termsLink"
        Accessible.role: Accessible.Link
        Accessible.name: "Terms"
        Accessible.onPressAction: if (String(line.termsURL) !== "") Qt.openUrlExternally(line.termsURL)
    }
    Item {
        objectName: "privacyLink"
        Accessible.role: Accessible.Link
        Accessible.name: "Privacy Policy"
        Accessible.onPressAction: if (String(line.privacyURL) !== "") Qt.openUrlExternally(line.privacyURL)
    }
}
