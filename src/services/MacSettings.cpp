/*
 * Holds the settings panel's state in one shared object and describes its pages for the
 * navigation. Each page's key is its enumerator's name, and that key links the enum, the text QML
 * passes in and the legal pages. The static calls and the QML entry points act on the same object,
 * whose setters signal only real changes.
 */
#include "services/MacSettings.h"

#include "account/AccountLegalPage.h"

#include <QMetaEnum>
#include <QVariantMap>

namespace MacSettingsPage {

// fromId() searches this list, so a page left out of it cannot be reached by its key.
const QList<Value> &allCases()
{
    static const QList<Value> pages{account, calendars, notifications, recording, help, terms,
                                    privacy, cookies, refunds, copyright, accessibility};
    return pages;
}

const QList<Group> &groups()
{
    static const QList<Group> list{
        {QStringLiteral("Settings"), {account, calendars}},
        {QStringLiteral("This computer"), {notifications, recording}},
        {QStringLiteral("Help"), {help}},
        {QStringLiteral("About"), {terms, privacy, cookies, refunds, copyright, accessibility}},
    };
    return list;
}

// The key is the enumerator's own spelling, so renaming an enumerator changes what QML must pass
// and which legal page matches.
QString id(Value page)
{
    return QString::fromLatin1(QMetaEnum::fromType<Value>().valueToKey(page));
}

std::optional<Value> fromId(const QString &text)
{
    for (Value page : allCases()) {
        if (id(page) == text)
            return page;
    }
    return std::nullopt;
}

QString title(Value page)
{
    // Legal pages are answered first, by key; the switch names only the other five, and its
    // default gives an empty string.
    if (const auto legal = AccountLegalPage::fromId(id(page)))
        return AccountLegalPage::title(*legal);
    switch (page) {
    case account: return QStringLiteral("Account");
    case calendars: return QStringLiteral("Calendars");
    case notifications: return QStringLiteral("Notifications");
    case recording: return QStringLiteral("Recording");
    case help: return QStringLiteral("Help & support");
    default: return {};
    }
}

QString icon(Value page)
{
    if (const auto legal = AccountLegalPage::fromId(id(page)))
        return AccountLegalPage::icon(*legal);
    switch (page) {
    case account: return QStringLiteral("person.crop.circle");
    case calendars: return QStringLiteral("calendar");
    case notifications: return QStringLiteral("bell.badge");
    case recording: return QStringLiteral("record.circle");
    case help: return QStringLiteral("questionmark.circle");
    default: return {};
    }
}

bool isLegal(Value page)
{
    return AccountLegalPage::fromId(id(page)).has_value();
}

} // namespace MacSettingsPage

MacSettings &MacSettings::shared()
{
    // Made on first use and never deleted, so references to it stay valid until the program ends.
    static auto *settings = new MacSettings(nullptr);
    return *settings;
}

MacSettings *MacSettings::create(QQmlEngine *, QJSEngine *)
{
    // Without this the QML engine could take ownership of the shared object and delete it while
    // C++ code still uses it.
    QJSEngine::setObjectOwnership(&shared(), QJSEngine::CppOwnership);
    return &shared();
}

void MacSettings::open(std::optional<MacSettingsPage::Value> page)
{
    MacSettings &settings = shared();
    // The page is set before the panel opens, so listeners to isOpenChanged already find the right
    // page.
    if (page)
        settings.setPage(*page);
    // Sent on every call, even when the panel is already open and setOpen() below changes nothing.
    emit settings.windowRequested();
    // The panel eases in on its own when it sees isOpen turn true.
    settings.setOpen(true);
}

void MacSettings::close()
{
    shared().setOpen(false);
}

void MacSettings::setPage(MacSettingsPage::Value page)
{
    if (m_page == page)
        return;
    m_page = page;
    // Also the notify signal of pageName, so bindings to the key update together with those to the
    // page.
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
    open(MacSettingsPage::fromId(name));
}

void MacSettings::selectPageNamed(const QString &name)
{
    // Unlike openPageNamed(), this never touches isOpen.
    if (const auto page = MacSettingsPage::fromId(name))
        setPage(*page);
}

QString MacSettings::pageName() const
{
    return MacSettingsPage::id(m_page);
}

// Builds plain maps that QML can read without the enum. The second group becomes a map titled
// "This computer" whose pages list holds the maps for "notifications" and "recording", in that
// order.
QVariantList MacSettings::groupList() const
{
    QVariantList list;
    for (const MacSettingsPage::Group &group : MacSettingsPage::groups()) {
        QVariantList pages;
        for (MacSettingsPage::Value page : group.pages) {
            pages.append(QVariantMap{{QStringLiteral("id"), MacSettingsPage::id(page)},
                                     {QStringLiteral("title"), MacSettingsPage::title(page)},
                                     {QStringLiteral("icon"), MacSettingsPage::icon(page)},
                                     {QStringLiteral("legal"), MacSettingsPage::isLegal(page)}});
        }
        list.append(QVariantMap{{QStringLiteral("title"), group.title}, {QStringLiteral("pages"), pages}});
    }
    return list;
}
