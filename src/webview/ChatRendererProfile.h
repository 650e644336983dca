#pragma once

#include <QObject>
#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlSchemeHandler>
#include <QtQml/qqmlregistration.h>

// The web profile the chat renderer page runs under: kept in memory only, serving the page's
// folder through its own scheme and refusing every other request.
class ChatRendererProfile : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)

public:
    explicit ChatRendererProfile(QObject *parent = nullptr);

    // Must run before the web engine starts (QWebEngineUrlScheme's rule); this module does it
    // as it loads.
    static void registerScheme();
    // Installs the scheme handler and the request filter on a profile.
    static void configure(QQuickWebEngineProfile *profile);

    QQuickWebEngineProfile *profile();

private:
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
