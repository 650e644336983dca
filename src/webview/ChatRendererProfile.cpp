/*
 * Serves the chat page's files to a web engine profile through a custom URL scheme and blocks
 * requests that ChatRendererFiles does not allow. The scheme is registered at application startup,
 * the profile is built on first use, and configure() attaches one shared handler and one shared
 * filter to it. The filter then judges request URLs, and the handler answers those of the scheme
 * by mapping the URL to a file and replying with its bytes.
 */
#include "ChatRendererProfile.h"

#include "design/ChatRendererFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

// Made on the first call and given no parent: a profile does not own its handler, so this one has
// to outlive the profiles that use it.
ChatRendererSchemeHandler *schemeHandler()
{
    static auto *handler = new ChatRendererSchemeHandler;
    return handler;
}

ChatRendererRequestFilter *requestFilter()
{
    static auto *filter = new ChatRendererRequestFilter;
    return filter;
}

QByteArray contentType(const QString &path)
{
    // The suffix is compared in lower case, so INDEX.HTML is also served as text/html.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html"))
        return "text/html";
    if (suffix == QLatin1String("js"))
        return "text/javascript";
    if (suffix == QLatin1String("css"))
        return "text/css";
    if (suffix == QLatin1String("woff2"))
        return "font/woff2";
    if (suffix == QLatin1String("woff"))
        return "font/woff";
    if (suffix == QLatin1String("ttf"))
        return "font/ttf";
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

} // namespace

// Runs as this module loads (the application object exists by then), before any web engine
// class of the module is made.
static void registerChatRendererScheme()
{
    ChatRendererProfile::registerScheme();
}
Q_COREAPP_STARTUP_FUNCTION(registerChatRendererScheme)

ChatRendererProfile::ChatRendererProfile(QObject *parent)
    : QObject(parent)
{
}

void ChatRendererProfile::registerScheme()
{
    // The startup hook and profile() both come through here, and the scheme is registered by the
    // first call only.
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme scheme(ChatRendererFiles::kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void ChatRendererProfile::configure(QQuickWebEngineProfile *profile)
{
    // Configuring a profile again keeps the handler it has, while the filter is simply set to the
    // same object.
    if (!profile->urlSchemeHandler(ChatRendererFiles::kScheme))
        profile->installUrlSchemeHandler(ChatRendererFiles::kScheme, schemeHandler());
    profile->setUrlRequestInterceptor(requestFilter());
}

QQuickWebEngineProfile *ChatRendererProfile::profile()
{
    if (!m_profile) {
        registerScheme();
        // Its own profile, kept in memory only, so nothing of the page is stored on disk and
        // the filter touches no other web page of the application.
        m_profile = new QQuickWebEngineProfile(this);
        m_profile->setOffTheRecord(true);
        m_profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
        m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
        configure(m_profile);
    }
    return m_profile;
}

void ChatRendererSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString resource = ChatRendererFiles::resourceFor(job->requestUrl());
    if (resource.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job is the buffer's parent, so the bytes stay readable after this method returns and go
    // with the job.
    auto *buffer = new QBuffer(job);
    buffer->setData(file.readAll());
    buffer->open(QIODevice::ReadOnly);
    job->reply(contentType(resource), buffer);
}

void ChatRendererRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!ChatRendererFiles::isRequestAllowed(info.requestUrl()))
        info.block(true);
}
