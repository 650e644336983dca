/*
 * Decides when the settings panel shows and how large it is. Visibility comes from the shared open
 * flag and this object's sign-in flag, so a change to either emits shownChanged(). Signing out
 * also clears the open flag.
 */
#include "settings/MacSettingsOverlayModel.h"

#include "platform/BundleInfo.h"
#include "services/MacSettings.h"

#include <algorithm>

MacSettingsOverlayModel::MacSettingsOverlayModel(MacSettings *settings, QObject *parent)
    : QObject(parent), m_settings(settings ? *settings : MacSettings::shared())
{
    connect(&m_settings, &MacSettings::isOpenChanged, this, &MacSettingsOverlayModel::shownChanged);
}

void MacSettingsOverlayModel::setSignedIn(bool signedIn)
{
    if (m_signedIn == signedIn)
        return;
    m_signedIn = signedIn;
    emit signedInChanged();
    // Signing out closes the panel, so signing in again does not bring it back by itself.
    if (!signedIn && m_settings.isOpen())
        m_settings.setOpen(false);
    emit shownChanged();
}

bool MacSettingsOverlayModel::shown() const
{
    return m_settings.isOpen() && m_signedIn;
}

QSizeF MacSettingsOverlayModel::panelSize(const QSizeF &window)
{
    // A window 800 x 600 gives 688 x 512, one 1200 wide stops at 980, and one 100 wide gives 0
    // rather than -12.
    return {std::clamp(window.width() - 2 * 56, 0.0, 980.0), std::clamp(window.height() - 2 * 44, 0.0, 760.0)};
}

void MacSettingsOverlayModel::close()
{
    m_settings.setOpen(false);
}

QString MacSettingsOverlayModel::appVersion()
{
    // Read on the first call and kept for the life of the process.
    static const QString version = BundleInfo::shared().appVersion();
    return version;
}
