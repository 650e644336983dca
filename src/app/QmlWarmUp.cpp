#include "app/QmlWarmUp.h"

#include "app/FirstFrame.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlFileSelector>

namespace QmlWarmUp {

void dropFileSelector(QQmlApplicationEngine &engine)
{
    // The engine installs its selector on first use; asking for it is that first use.
    const QList<QQmlAbstractUrlInterceptor *> before = engine.urlInterceptors();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QQmlFileSelector *selector = QQmlFileSelector::get(&engine);
    QT_WARNING_POP
    if (!selector)
        return;
    const QList<QQmlAbstractUrlInterceptor *> interceptors = engine.urlInterceptors();
    for (QQmlAbstractUrlInterceptor *interceptor : interceptors) {
        if (!before.contains(interceptor))
            engine.removeUrlInterceptor(interceptor);
    }
}

void start(QQmlEngine &engine, const QList<QUrl> &addresses)
{
    auto *holder = new QObject(&engine);
    for (const QUrl &address : addresses)
        new QQmlComponent(&engine, address, QQmlComponent::Asynchronous, holder);
    FirstFrame::after(holder, [holder] { holder->deleteLater(); });
}

} // namespace QmlWarmUp
