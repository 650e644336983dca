#include "app/MacRootViewModel.h"

MacRootViewModel::MacRootViewModel(QObject *parent) : QObject(parent) {}

QUrl MacRootViewModel::screenAddress(Screen screen)
{
    switch (screen) {
    case Screen::UpdateRequired:
        return QUrl(QStringLiteral("qrc:/Tovrin/App/MacUpdateRequiredView.qml"));
    case Screen::Permissions:
        return QUrl(QStringLiteral("qrc:/Tovrin/App/PermissionsView.qml"));
    case Screen::Home:
        return QUrl(QStringLiteral("qrc:/Tovrin/App/HomeView.qml"));
    case Screen::SignIn:
        break;
    }
    return QUrl(QStringLiteral("qrc:/Tovrin/Account/AccountView.qml"));
}

MacRootViewModel::Decision MacRootViewModel::decide(const Inputs &in)
{
    Decision d;
    // A recording that is starting, running or finishing is never covered by the update screen.
    const bool showsUpdateRequired = in.updateRequired && in.recorderIdle;
    if (showsUpdateRequired)
        d.screen = Screen::UpdateRequired;
    else if (!in.permissionsDone)
        d.screen = Screen::Permissions;
    else if (in.signedIn)
        d.screen = Screen::Home;
    else
        d.screen = Screen::SignIn;

    const bool gate = in.needsAgeConfirmation || in.needsAIConsent;
    if (gate && !showsUpdateRequired)
        d.gateSheet = in.needsAgeConfirmation ? GateSheet::AgeGate : GateSheet::ConsentGate;
    // The terms follow the gates; they do not look at the update or permissions state.
    d.showsTermsSheet = in.hasTermsUpdate && !gate;
    d.showsSettingsOverlay = !showsUpdateRequired;
    return d;
}

void MacRootViewModel::setInputs(const Inputs &in)
{
    m_in = in;
    emit inputsChanged();
}
