#pragma once

#include "tutor/TutorWebPort.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWebEngineProfile>
#include <QtQml/qqmlregistration.h>

// The web profile the tutor page runs under: its own, kept in memory only.
class TutorWebProfile : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)

public:
    explicit TutorWebProfile(QObject *parent = nullptr);
    QQuickWebEngineProfile *profile();

private:
    QQuickWebEngineProfile *m_profile = nullptr;
};

// Joins a tutor web view and its coordinator in C++: puts the coordinator's document-start
// script (which carries the token) and the message shim into the view, then loads the page.
// The coordinator evaluates its scripts through this port, so no token passes through QML.
class TutorWebViewPort : public QObject, public QQmlParserStatus, public TutorWebPort
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QObject *view READ view WRITE setView NOTIFY changed)
    Q_PROPERTY(QObject *host READ host WRITE setHost NOTIFY changed)

public:
    explicit TutorWebViewPort(QObject *parent = nullptr);
    ~TutorWebViewPort() override;

    // The script the main frame runs at document creation: the web channel, the message
    // shim (window.webkit.messageHandlers.tovrinTutor) and the host's own script.
    static QString shimScript();

    QObject *view() const { return m_view; }
    void setView(QObject *view);
    QObject *host() const { return m_host; }
    void setHost(QObject *host);

    void classBegin() override {}
    void componentComplete() override;

    QUrl mainFrameUrl() const override;
    void runJavaScript(const QString &script) override;
    void removeMessageHandlers() override;
    void stopLoading() override;

signals:
    void changed();

private:
    void setUp();

    QPointer<QObject> m_view;
    QPointer<QObject> m_host;
    bool m_complete = false;
    bool m_attached = false;
};
