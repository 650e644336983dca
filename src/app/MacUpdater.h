#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include <functional>
#include <optional>

class Clock;

// Keeps the application current: the minimum-build check that turns on the update-required
// screen, and the download page that stands in for a self-updater on Linux.
class MacUpdater : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool updateRequired READ updateRequired NOTIFY updateRequiredChanged)
public:
    struct Dependencies
    {
        std::function<QUrl()> baseURL;          // the product backend
        std::function<QString()> bundleBuild;   // this build's number, as text
        Clock *clock = nullptr;
        std::function<bool(const QUrl &)> openURL;
    };

    static constexpr int checkIntervalSeconds = 3600;
    static constexpr int requestTimeoutMs = 15000;

    explicit MacUpdater(Dependencies dependencies, QObject *parent = nullptr);
    static MacUpdater &shared();
    static MacUpdater *create(QQmlEngine *, QJSEngine *);

    bool updateRequired() const { return m_updateRequired; }
    std::optional<QDateTime> lastMinimumCheck() const { return m_lastMinimumCheck; }

    // Checks now, and each time the application becomes active (at most once an hour).
    void start();
    QCoro::Task<> checkMinimumVersion();

    // "Update" and "Check for Updates…": there is no self-updater here, so the download page.
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openDownloadPage();
    QUrl downloadURL() const;

    // A build number: an optional sign, then decimal digits only.
    static std::optional<qint64> parseBuild(const QString &text);

signals:
    void updateRequiredChanged();

private:
    void setUpdateRequired(bool required);

    Dependencies m_deps;
    bool m_updateRequired = false;
    bool m_started = false;
    std::optional<QDateTime> m_lastMinimumCheck;
};
