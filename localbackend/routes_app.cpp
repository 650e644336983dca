// The desktop application's own endpoints: the lowest build still supported, and the page
// that offers the current build.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonObject>

static RouteRegistration reg("app", [](LocalBackend &b) {
    // The minimum build lives in table "app_versions", row id "linux" (0 when unset), so a
    // test or a person can raise it through the state folder.
    b.route("GET", QStringLiteral("/api/mac/version"), [&b](Request &) {
        const auto row = b.state().table(QStringLiteral("app_versions")).find(QStringLiteral("linux"));
        const qint64 minimum = row ? qint64(row->value(QStringLiteral("minimumBuild")).toDouble()) : 0;
        return Reply::json(QJsonObject{{QStringLiteral("minimumBuild"), minimum}});
    });
    b.route("GET", QStringLiteral("/api/mac/download"), [](Request &) {
        return Reply::bytes(QByteArrayLiteral("<!doctype html><title>Download Tovrin</title>"
                                              "<h1>Download Tovrin</h1><p>Install the newest build of Tovrin "
                                              "from your package source.</p>"),
                            QByteArrayLiteral("text/html; charset=utf-8"));
    });
});
