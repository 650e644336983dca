#include "backend/api/HTTPTransport.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

URLSessionTransport::URLSessionTransport(QNetworkAccessManager *session)
    : m_session(session)
{
}

QCoro::Task<HTTPReply> URLSessionTransport::send(HTTPRequest request)
{
    request.sameOriginRedirects = request.hasHeader("Authorization") || request.hasHeader("apikey");
    return HTTPSend::send(m_session, std::move(request));
}

QNetworkAccessManager *URLSessionTransport::sharedSession()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager();
        if (QCoreApplication::instance()) {
            manager->moveToThread(QCoreApplication::instance()->thread());
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, manager, &QObject::deleteLater);
        }
    }
    return manager;
}

URLSessionTransport &URLSessionTransport::shared()
{
    static URLSessionTransport transport(sharedSession());
    return transport;
}
