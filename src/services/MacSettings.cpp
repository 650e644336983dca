#include "services/MacSettings.h"

#include <QMetaEnum>

MacSettings &MacSettings::shared()
{
    static auto *settings = new MacSettings(nullptr);
    return *settings;
}

MacSettings *MacSettings::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void MacSettings::open(std::optional<MacSettingsPage::Value> page)
{
    MacSettings &settings = shared();
    if (page)
        settings.setPage(*page);
    emit settings.windowRequested();
    // The panel eases in on its own when it sees isOpen turn true.
    settings.setOpen(true);
}

void MacSettings::setPage(MacSettingsPage::Value page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

void MacSettings::setOpen(bool open)
{
    if (m_isOpen == open)
        return;
    m_isOpen = open;
    emit isOpenChanged();
}

void MacSettings::openPageNamed(const QString &name)
{
    bool known = false;
    const int page = QMetaEnum::fromType<MacSettingsPage::Value>().keyToValue(name.toLatin1().constData(), &known);
    open(known ? std::optional(MacSettingsPage::Value(page)) : std::nullopt);
}

QString MacSettings::pageName() const
{
    return QString::fromLatin1(QMetaEnum::fromType<MacSettingsPage::Value>().valueToKey(m_page));
}
