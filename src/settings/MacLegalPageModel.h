#pragma once

#include "account/AccountLegalPage.h"

#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <QUrl>

class BundleInfo;

// One legal document shown inside the settings panel: its embedded address, the load state
// (loading, then shown or failed) with a 60-second limit, the browser address for the failure
// link, and the navigation rule of its web view: links to another legal document of the same
// host stay, every other clicked link opens in the browser.
class MacLegalPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The document's id ("terms", "privacy", ...); an unknown id shows nothing.
    Q_PROPERTY(QString page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY pageChanged)
    Q_PROPERTY(QUrl browserURL READ browserURL NOTIFY pageChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY pageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
public:
    enum class Decision { allow, openInBrowser, cancel };
    static constexpr int timeoutMs = 60 * 1000;

    explicit MacLegalPageModel(QObject *parent = nullptr);
    // bundle: nullptr for the process's bundle keys.
    explicit MacLegalPageModel(const BundleInfo *bundle, QObject *parent = nullptr);

    QString page() const { return m_page; }
    void setPage(const QString &page);
    QString title() const;
    QUrl url() const;
    QUrl browserURL() const;
    QString failureText() const { return QStringLiteral("Couldn't load the ") + title() + u'.'; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }

    // What the web view does with a navigation to `target`, given the page it was opened on.
    static Decision decide(const QUrl &pageURL, const QUrl &target, bool clickedLink);

    // The web view asks before every navigation; false cancels it (after opening the browser
    // where the rule says so).
    // Opens the document's public page in the browser.
    Q_INVOKABLE void openInBrowser() const;
    Q_INVOKABLE bool allowNavigation(const QUrl &target, bool clickedLink);
    // The view began loading: the time limit starts.
    Q_INVOKABLE void started();
    Q_INVOKABLE void finished();
    Q_INVOKABLE void failedToLoad();
    // A load ended without a page: a navigation the view turned away (a link opened in the
    // browser) keeps the document on show; only a first load cut short fails the pane.
    Q_INVOKABLE void stopped();
    // The time limit passed with the document still loading (the timer, or tests).
    void timedOut();

signals:
    void pageChanged();
    void stateChanged();
    // The view should stop loading: the time limit passed.
    void stopRequested();

private:
    const BundleInfo &bundle() const;

    const BundleInfo *m_bundle = nullptr;
    QString m_page;
    bool m_loading = true;
    bool m_failed = false;
    QTimer m_timeout;
};
