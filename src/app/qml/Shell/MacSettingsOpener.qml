import QtQml
import Tovrin.Services

// A one-shot trigger: setting isPresented opens the settings panel on its account page, brings
// the main window forward and sets isPresented back to false.
QtObject {
    id: opener
    property bool isPresented: false

    onIsPresentedChanged: {
        if (!opener.isPresented)
            return
        opener.isPresented = false
        MacSettings.openPage(MacSettingsPage.account) // qmllint disable type
    }
}
