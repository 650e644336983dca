#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// Where the chat renderer page lives. The page is served from the application's resources
// through its own URL scheme (ChatRendererFiles); the web view that shows it, with the web
// engine, is in the Tovrin.WebView module, which loads with the first rendered answer.
class ChatRendererPage : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)

public:
    // The page's address, looked up once per run; absent when the page is not in the resources.
    static std::optional<QUrl> pageUrl();
    // Tests check the missing-page road with this.
    static void overridePageUrlForTesting(std::optional<std::optional<QUrl>> url);

    static ChatRendererPage &shared();
    static ChatRendererPage *create(QQmlEngine *, QJSEngine *);

    QUrl url() const { return pageUrl().value_or(QUrl()); }
    bool available() const { return pageUrl().has_value(); }

private:
    using QObject::QObject;
};
