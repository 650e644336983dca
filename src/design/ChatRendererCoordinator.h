#pragma once

#include "TranscriptTime.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class ChatRendererCoordinator;

// The one object the renderer page can reach through the web channel: it only forwards the
// page's messages ("ready", "height") to its coordinator.
class ChatRendererBridge : public QObject
{
    Q_OBJECT
public:
    explicit ChatRendererBridge(ChatRendererCoordinator *coordinator);
    Q_INVOKABLE void post(const QString &name, const QVariant &body);

private:
    QPointer<ChatRendererCoordinator> m_coordinator;
};

// Drives one renderer web view: sends render requests to the page (parking them until the
// page is ready, never sending the same one twice), takes its height reports, and decides
// what a link in the page does.
class ChatRendererCoordinator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *bridge READ bridge CONSTANT)
    // The web view this coordinator drives; requests wait while there is none.
    Q_PROPERTY(QObject *webView READ webView WRITE setWebView NOTIFY webViewChanged)
    // The height the page last reported; -1 while there is none.
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(QString cacheKey READ cacheKey WRITE setCacheKey NOTIFY cacheKeyChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY readyChanged)

public:
    struct Render {
        QString markdown;
        bool dark = false;
        qreal fontSize = 0;
        QString mode;
        QString tone;
        bool times = false;
        qint64 maxSeconds = 0;
        bool operator==(const Render &) const = default;
    };

    explicit ChatRendererCoordinator(QObject *parent = nullptr);

    static Render makeRender(const QString &markdown, bool dark, qreal fontSize, const QString &mode,
                             bool secondary, const std::optional<TranscriptTimeTarget> &target);
    // The script that hands a request to the page.
    static QString script(const Render &render);

    QObject *bridge() const { return m_bridge; }
    QObject *webView() const { return m_webView; }
    void setWebView(QObject *view);
    qreal height() const { return m_height.value_or(-1); }
    void setHeight(qreal h);
    QString cacheKey() const { return m_cacheKey; }
    void setCacheKey(const QString &key);
    bool isReady() const { return m_isReady; }
    std::optional<TranscriptTimeTarget> timeTarget() const { return m_timeTarget; }
    void setTimeTarget(const std::optional<TranscriptTimeTarget> &target) { m_timeTarget = target; }
    std::optional<Render> pending() const { return m_pending; }
    std::optional<Render> rendered() const { return m_rendered; }

    // One update of the view: copies the key and target, then renders.
    Q_INVOKABLE void update(const QString &markdown, bool dark, qreal fontSize, const QString &mode,
                            bool secondary, const QVariant &timeTarget, const QString &cacheKey);
    void render(const Render &request);
    // A message from the page.
    void receive(const QString &name, const QVariant &body);
    // A link the user activated in the page; the web view never follows it itself.
    Q_INVOKABLE void linkActivated(const QUrl &url);
    // Whether a navigation may go ahead in the web view (only the page's own files may load).
    Q_INVOKABLE bool allowNavigation(const QUrl &url, bool userActivatedLink);

signals:
    // The web view evaluates this script in the page; its result is ignored.
    void evaluateScript(const QString &script);
    void webViewChanged();
    void heightChanged();
    void cacheKeyChanged();
    void readyChanged();

private:
    ChatRendererBridge *m_bridge;
    QPointer<QObject> m_webView;
    std::optional<qreal> m_height;
    QString m_cacheKey;
    std::optional<TranscriptTimeTarget> m_timeTarget;
    bool m_isReady = false;
    std::optional<Render> m_pending;
    std::optional<Render> m_rendered;
};
