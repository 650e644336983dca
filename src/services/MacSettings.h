#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <optional>

// The pages of the settings panel, in the order the navigation lists them.
namespace MacSettingsPage {
Q_NAMESPACE
QML_ELEMENT
enum Value { account, calendars, notifications, recording, help, terms, privacy, cookies, refunds, copyright, accessibility };
Q_ENUM_NS(Value)

struct Group
{
    QString title;
    QList<Value> pages;
};

// All eleven pages in declaration order.
const QList<Value> &allCases();
// The four navigation groups, in order; every page is in exactly one of them.
const QList<Group> &groups();
// The page's key: "account", "terms", ...
QString id(Value page);
// Case-sensitive: an unknown key gives none.
std::optional<Value> fromId(const QString &id);
// A legal page takes its title and symbol from the legal page of the same key.
QString title(Value page);
QString icon(Value page);
// The six pages of the "About" group, shown as one embedded legal document each.
bool isLegal(Value page);
} // namespace MacSettingsPage

// Whether the settings panel is shown over the main window, and on which page. Nothing of it
// is stored: every launch starts closed on Account.
class MacSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(MacSettingsPage::Value page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)
    // The page by its key ("account", "notifications"): QML does not reach the namespace's enum.
    Q_PROPERTY(QString pageName READ pageName WRITE selectPageNamed NOTIFY pageChanged)
    // Each entry: {title, pages: [{id, title, icon, legal}]}, in navigation order.
    Q_PROPERTY(QVariantList groups READ groupList CONSTANT)
public:
    // No default: QML would build its own instance of a default-constructible singleton
    // instead of taking shared().
    explicit MacSettings(QObject *parent) : QObject(parent) {}
    static MacSettings &shared();
    static MacSettings *create(QQmlEngine *, QJSEngine *);

    // Brings the main window forward and opens the panel; with a page, on that page first,
    // without one on the page it showed last. Opening while open only changes the page.
    static void open(std::optional<MacSettingsPage::Value> page = std::nullopt);
    // Hides the panel; the page stays selected for the next opening.
    static void close();
    Q_INVOKABLE void openPage(MacSettingsPage::Value page) { open(page); }
    Q_INVOKABLE void openLast() { open(); }
    Q_INVOKABLE void closePanel() { close(); }
    // Opens on the page of that key; an unknown key opens the page shown last.
    Q_INVOKABLE void openPageNamed(const QString &name);
    // Selects the page of that key without opening anything; an unknown key changes nothing.
    Q_INVOKABLE void selectPageNamed(const QString &name);
    QString pageName() const;
    QVariantList groupList() const;

    MacSettingsPage::Value page() const { return m_page; }
    void setPage(MacSettingsPage::Value page);
    bool isOpen() const { return m_isOpen; }
    void setOpen(bool open);

signals:
    void pageChanged();
    void isOpenChanged();
    // open() wants the main window forward; the window, which lives above the screens that
    // open settings, answers it.
    void windowRequested();

private:
    MacSettingsPage::Value m_page = MacSettingsPage::account;
    bool m_isOpen = false;
};
