import QtQuick
import Tovrin.Account

// The AI-data notice as the root view's gate sheet loads it: by address, with its own model.
AIDataConsentView {
    id: sheet
    required property AccountStore account
    model: AIDataConsentViewModel { account: sheet.account }
}
