#pragma once

#include <QObject>
#include <QQuickWebEngineProfile>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;
class QWebEngineProfile;

// Where the chat renderer page lives and what it may read. The page is served from the
// application's resources through its own URL scheme: it sees only its own folder, and every
// other request (remote or local files) is refused.
class ChatRendererPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(QQuickWebEngineProfile *profile READ quickProfile CONSTANT)

public:
    static constexpr const char *kScheme = "tovrin-chat";
    static constexpr const char *kHost = "renderer";
    static constexpr const char *kResourceFolder = ":/Tovrin/Design/ChatRenderer";

    // Must run before the application object is made (QWebEngineUrlScheme's rule).
    static void registerScheme();

    // The page's address, looked up once per run; absent when the page is not in the resources.
    static std::optional<QUrl> pageUrl();
    // Tests check the missing-page road with this.
    static void overridePageUrlForTesting(std::optional<std::optional<QUrl>> url);

    static ChatRendererPage &shared();
    static ChatRendererPage *create(QQmlEngine *, QJSEngine *);

    // Installs the scheme handler and the request filter on a profile.
    static void configure(QWebEngineProfile *profile);
    static void configure(QQuickWebEngineProfile *profile);

    // Whether a request from the page may go out (only the page's own scheme may).
    static bool isRequestAllowed(const QUrl &url);
    // The resource that serves a path of the page's folder, or empty for anything else.
    static QString resourceFor(const QUrl &url);

    QUrl url() const { return pageUrl().value_or(QUrl()); }
    bool available() const { return pageUrl().has_value(); }
    QQuickWebEngineProfile *quickProfile();

private:
    using QObject::QObject;
    QQuickWebEngineProfile *m_profile = nullptr;
};

class ChatRendererSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob *job) override;
};

class ChatRendererRequestFilter : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
