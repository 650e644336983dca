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
        // Styled text takes an attribute's value as written (no entities), up to its quote.
        const safe = address.replace(/"/g, "%22").replace(/</g, "%3C")
        return "<a href=\"" + safe + "\">" + title + "</a>"
    }

    // Our own fixed sentence. Styled text draws its links underlined in the link colour and is
    // laid out as plain text is, without the text document rich text builds for it.
    textFormat: Text.StyledText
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
