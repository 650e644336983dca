import QtQuick
import Tovrin.Account

// The AI-data notice as the root view's gate sheet loads it: by address, with its own model.
AIDataConsentView {
    model: AIDataConsentViewModel { account: AccountStore }
}
