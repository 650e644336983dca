import QtQuick
import Tovrin.Account

// The age gate as the root view's gate sheet loads it: by address, with its own model.
AccountAgeGateView {
    id: sheet
    required property AccountStore account
    model: AccountAgeGateViewModel { account: sheet.account }
}
