#pragma once

#include "tutor/TutorWebPort.h"

#include <QHash>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QQmlParserStatus>
#include <QQuickWebEngineProfile>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlContext;

// The web profile the tutor page runs under: its own, kept in memory only. Pages kept open past
// their view (see TutorWebViewPort) are held here and close before the profile does.
class TutorWebProfile : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)

public:
    explicit TutorWebProfile(QObject *parent = nullptr);
    ~TutorWebProfile() override;
    QQuickWebEngineProfile *profile();
    // Holds a page whose view has left the screen until it is deleted.
    void keep(QObject *page);

private:
    QQuickWebEngineProfile *m_profile = nullptr;
};

class TutorWebViewPort;

// What the page's callback reaches when a script run with one has run.
class TutorScriptResult : public QObject
{
    Q_OBJECT
public:
    TutorScriptResult(TutorWebViewPort *port, int id);
    Q_INVOKABLE void ran();

private:
    TutorWebViewPort *m_port;
    int m_id;
};

// Joins a tutor web view and its coordinator in C++: makes the view, puts the coordinator's
// document-start script (which carries the token) and the message shim into it, then loads the
// page. The coordinator evaluates its scripts through this port, so no token passes through QML.
//
// The port sits in the item that shows the page, which the page's host may destroy at any time;
// the view is the port's own, made in a QML context of its own so that it keeps working without
// that item. As the item goes, the port tells the coordinator (which says goodbye to the page);
// while a script run with a callback is still pending, the port then takes itself and the view
// out of the item, out of sight, and keeps the page open until the callback has come or the
// coordinator releases it.
class TutorWebViewPort : public QObject, public QQmlParserStatus, public TutorWebPort
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The view, made from `page` once the host is known.
    Q_PROPERTY(QObject *view READ view NOTIFY changed)
    Q_PROPERTY(QObject *host READ host WRITE setHost NOTIFY changed)
    // The view's document: a web view with a required property `coordinator`.
    Q_PROPERTY(QUrl page READ page WRITE setPage NOTIFY changed)

public:
    explicit TutorWebViewPort(QObject *parent = nullptr);
    ~TutorWebViewPort() override;

    // The script the main frame runs at document creation: the web channel, the message
    // shim (window.webkit.messageHandlers.tovrinTutor) and the host's own script.
    static QString shimScript();

    QObject *view() const { return m_view; }
    QObject *host() const { return m_host; }
    void setHost(QObject *host);
    QUrl page() const { return m_page; }
    void setPage(const QUrl &page);

    void classBegin() override {}
    void componentComplete() override;

    QUrl mainFrameUrl() const override;
    void runJavaScript(const QString &script) override;
    void runJavaScript(const QString &script, std::function<void()> ran) override;
    void removeMessageHandlers() override;
    void stopLoading() override;
    void release() override;

signals:
    void changed();

private:
    void setUp();
    void ownerGoing();
    void holdContext();
    void scriptRan(int id);

    QPointer<QObject> m_view;
    QPointer<QObject> m_host;
    QUrl m_page;
    QPointer<QObject> m_owner;
    QPointer<QJSEngine> m_engine;
    QPointer<QQmlContext> m_context;
    QHash<int, std::function<void()>> m_pending;
    int m_lastScript = 0;
    bool m_complete = false;
    bool m_attached = false;
    bool m_keeping = false;
    bool m_released = false;

    friend class TutorScriptResult;
};
