#pragma once

#include <QObject>
#include <QQmlEngine>

#include <optional>

// The pages of the settings panel.
namespace MacSettingsPage {
Q_NAMESPACE
QML_ELEMENT
enum Value { account, notifications };
Q_ENUM_NS(Value)
} // namespace MacSettingsPage

// Whether the settings panel is shown over the main window, and on which page.
class MacSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(MacSettingsPage::Value page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool isOpen READ isOpen WRITE setOpen NOTIFY isOpenChanged)
    // The page by its key ("account", "notifications"): QML does not reach the namespace's enum.
    Q_PROPERTY(QString pageName READ pageName NOTIFY pageChanged)
public:
    // No default: QML would build its own instance of a default-constructible singleton
    // instead of taking shared().
    explicit MacSettings(QObject *parent) : QObject(parent) {}
    static MacSettings &shared();
    static MacSettings *create(QQmlEngine *, QJSEngine *);

    // Brings the main window forward and opens the panel; with a page, on that page first,
    // without one on the page it showed last.
    static void open(std::optional<MacSettingsPage::Value> page = std::nullopt);
    Q_INVOKABLE void openPage(MacSettingsPage::Value page) { open(page); }
    Q_INVOKABLE void openLast() { open(); }
    // Opens on the page of that key; an unknown key opens the page shown last.
    Q_INVOKABLE void openPageNamed(const QString &name);
    QString pageName() const;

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
