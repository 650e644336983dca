/*
 * Passes render requests to the page and the page's messages back to the application. update()
 * builds a Render, render() sends it as a script or parks it, and the "ready" message releases the
 * parked one through render() again. Height messages feed the shared height cache as well as this
 * object's own height. Activated links become a slide jump, a transcript jump or an external open.
 */
#include "ChatRendererCoordinator.h"

#include "ChatRenderHeights.h"
#include "ChatRendererFiles.h"
#include "LectureSlideLink.h"
#include "NotificationCenter.h"
#include "UrlOpener.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <cmath>

ChatRendererBridge::ChatRendererBridge(ChatRendererCoordinator *coordinator)
    : QObject(coordinator), m_coordinator(coordinator)
{
}

void ChatRendererBridge::post(const QString &name, const QVariant &body)
{
    if (m_coordinator)
        m_coordinator->receive(name, body);
}

ChatRendererCoordinator::ChatRendererCoordinator(QObject *parent)
    : QObject(parent), m_bridge(new ChatRendererBridge(this))
{
}

ChatRendererCoordinator::Render ChatRendererCoordinator::makeRender(
    const QString &markdown, bool dark, qreal fontSize, const QString &mode, bool secondary,
    const std::optional<TranscriptTimeTarget> &target)
{
    Render r;
    r.markdown = markdown;
    r.dark = dark;
    r.fontSize = fontSize;
    // Any mode other than "study" counts as "chat".
    r.mode = mode == QLatin1String("study") ? QStringLiteral("study") : QStringLiteral("chat");
    r.tone = secondary ? QStringLiteral("secondary") : QStringLiteral("primary");
    r.times = target.has_value();
    // Cut to whole seconds: 3599.9 gives 3599. No target or an endless duration gives 0.
    r.maxSeconds = target && std::isfinite(target->durationSeconds) ? qint64(std::trunc(target->durationSeconds)) : 0;
    return r;
}

QString ChatRendererCoordinator::script(const Render &r)
{
    QJsonArray args;
    // Converting an infinite or NaN size to an integer is undefined, so the page then gets a
    // single empty string as its only argument.
    if (std::isfinite(r.fontSize)) {
        args = QJsonArray{r.markdown, r.dark, qint64(std::round(r.fontSize)), r.mode, r.tone, r.times, r.maxSeconds};
    } else {
        args = QJsonArray{QString()};
    }
    // JSON does the escaping, so quotes and line breaks in the text cannot end the script early.
    // The spread turns the array into arguments, as in
    // window.tovrinRender(...["Hi",true,14,"chat","primary",false,0]).
    const QByteArray json = QJsonDocument(args).toJson(QJsonDocument::Compact);
    return QStringLiteral("window.tovrinRender(...") + QString::fromUtf8(json) + QStringLiteral(")");
}

void ChatRendererCoordinator::setWebView(QObject *view)
{
    if (m_webView == view)
        return;
    m_webView = view;
    emit webViewChanged();
}

void ChatRendererCoordinator::setHeight(qreal h)
{
    const std::optional<qreal> next = h < 0 ? std::nullopt : std::optional<qreal>(h);
    if (next == m_height)
        return;
    m_height = next;
    emit heightChanged();
}

void ChatRendererCoordinator::setCacheKey(const QString &key)
{
    if (m_cacheKey == key)
        return;
    m_cacheKey = key;
    emit cacheKeyChanged();
}

void ChatRendererCoordinator::update(const QString &markdown, bool dark, qreal fontSize, const QString &mode,
                                     bool secondary, const QVariant &timeTarget, const QString &cacheKey)
{
    // The key is set before rendering, so a height reported for the new text is not stored under
    // the old key.
    setCacheKey(cacheKey);
    m_timeTarget = TranscriptTimeTarget::fromVariant(timeTarget);
    render(makeRender(markdown, dark, fontSize, mode, secondary, m_timeTarget));
}

void ChatRendererCoordinator::render(const Render &request)
{
    // A Render holds no session id, so a target that differs only in its session sends nothing;
    // update() has already stored it for link taps.
    if (m_rendered && *m_rendered == request)
        return;
    if (m_isReady && m_webView) {
        m_rendered = request;
        emit evaluateScript(script(request));
        return;
    }
    // Only the newest request is kept; an earlier parked one is replaced.
    m_pending = request;
}

void ChatRendererCoordinator::receive(const QString &name, const QVariant &body)
{
    if (name == QLatin1String("ready")) {
        if (!m_isReady) {
            m_isReady = true;
            emit readyChanged();
        }
        if (m_pending) {
            // Copied and cleared first, because render() parks the request again when there is no
            // web view.
            const Render request = *m_pending;
            m_pending.reset();
            render(request);
        }
        return;
    }
    if (name != QLatin1String("height"))
        return;
    const QMetaType type = body.metaType();
    const bool numeric = type == QMetaType::fromType<double>() || type == QMetaType::fromType<float>()
        || type == QMetaType::fromType<int>() || type == QMetaType::fromType<qint64>()
        || type == QMetaType::fromType<uint>() || type == QMetaType::fromType<quint64>();
    if (!numeric)
        return;
    const qreal h = body.toDouble();
    if (!std::isfinite(h))
        return;
    if (!m_cacheKey.isEmpty())
        ChatRenderHeights::shared().store(m_cacheKey, h);
    // With no height yet, -1 stands in, so a first report of 0 differs by 1 and passes. A move
    // from 300 to 300.4 is ignored, which spares a new layout.
    const qreal current = m_height.value_or(-1);
    if (std::abs(h - current) <= 0.5)
        return;
    // Clamped because setHeight() takes a negative value as clearing the height.
    setHeight(qMax<qreal>(h, 0));
    // Observers look at the new layout, so they hear of it on the next turn.
    QMetaObject::invokeMethod(&NotificationCenter::shared(), &NotificationCenter::chatRichTextDidResize,
                              Qt::QueuedConnection);
}

void ChatRendererCoordinator::linkActivated(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return;
    const QString fragment = url.fragment(QUrl::FullyEncoded);
    if (fragment.startsWith(QLatin1String("lecture-pdf="))) {
        if (auto link = LectureSlideLink::fromFragment(fragment, QString())) {
            LectureSlideNavigator::open(*link);
            return;
        }
    } else if (fragment.startsWith(QLatin1String("transcript-time="))) {
        static const QRegularExpression decimal(QStringLiteral("\\A[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\z"));
        const QString rest = fragment.mid(int(qstrlen("transcript-time=")));
        bool ok = false;
        const double seconds = decimal.match(rest).hasMatch() ? rest.toDouble(&ok) : 0;
        if (ok && m_timeTarget) {
            emit NotificationCenter::shared().transcriptTimeLinkTapped(
                TranscriptJump::make(m_timeTarget->sessionId, seconds));
            return;
        }
    }
    // Lecture links that could not be resolved also arrive here. Schemes other than these three
    // are dropped silently.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        UrlOpener::open(url);
}

bool ChatRendererCoordinator::allowNavigation(const QUrl &url, bool userActivatedLink)
{
    if (userActivatedLink && !url.isEmpty()) {
        linkActivated(url);
        return false;
    }
    return ChatRendererFiles::isRequestAllowed(url);
}
