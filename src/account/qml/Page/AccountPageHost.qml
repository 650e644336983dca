import QtQuick
import Tovrin.Account

// The account page over a view model of its own: what the account screen loads, by address,
// once signed in.
AccountSignedInPage {
    id: host
    required property AccountStore account
    model: AccountPages.page(host.account, host)
}
