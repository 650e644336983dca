// Test helpers under /__control/ that go through the ordinary routing (the rest of the control
// endpoint lives in LocalBackend.cpp): a protected probe, a token for an account without the
// sign-in endpoints, and a streamed body.
#include "Accounts.h"
#include "LocalBackend.h"
#include "Tokens.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

static RouteRegistration reg("control", [](LocalBackend &b) {
    b.route("GET", QStringLiteral("/__control/whoami"), b.signedIn([](Request &req) {
        return Reply::json(QJsonObject{{QStringLiteral("userId"), req.userId},
                                       {QStringLiteral("email"), req.userEmail}});
    }));

    // {"email": ...} -> {"access_token", "refresh_token", "user"} for an existing account.
    b.route("POST", QStringLiteral("/__control/token"), [&b](Request &req) {
        const auto account = b.accounts().byEmail(req.json().value(QStringLiteral("email")).toString());
        if (!account)
            return Reply::error(404, QStringLiteral("No such account."));
        const QString id = account->value(QStringLiteral("id")).toString();
        const QString email = account->value(QStringLiteral("email")).toString();
        return Reply::json(QJsonObject{
            {QStringLiteral("access_token"), b.tokens().accessToken(id, email)},
            {QStringLiteral("refresh_token"), b.tokens().issueRefreshToken(id)},
            {QStringLiteral("user"), Accounts::publicUser(*account)},
        });
    });

    // ?lines=N&intervalMs=M: N newline-delimited JSON lines {"n": i}, one every M ms.
    b.streamRoute("GET", QStringLiteral("/__control/stream"), [](Request &req, Stream *stream) {
        const int lines = qBound(0, req.queryValue(QStringLiteral("lines")).toInt(), 1000);
        const int interval = qBound(0, req.queryValue(QStringLiteral("intervalMs")).toInt(), 10000);
        stream->begin(200, "application/x-ndjson");
        auto *timer = new QTimer(stream);
        timer->setInterval(interval);
        QPointer<Stream> guard = stream;
        auto sent = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, stream, [guard, sent, lines] {
            if (!guard)
                return;
            if (*sent >= lines) {
                guard->finish();
                return;
            }
            guard->writeJsonLine(QJsonObject{{QStringLiteral("n"), (*sent)++}});
        });
        timer->start();
    });
});
