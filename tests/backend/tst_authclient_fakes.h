#pragma once
// Test doubles for the authentication clients: a transport that answers from a script and
// records what it was asked, and JWT access tokens with a chosen expiry.

#include "backend/api/HTTPTransport.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <functional>

struct ScriptedAnswer
{
    int status = 200;
    QByteArray body;
    bool unreachable = false;
    int delayMs = 0;

    static ScriptedAnswer json(const QJsonObject &object, int status = 200)
    {
        return {status, QJsonDocument(object).toJson(QJsonDocument::Compact), false, 0};
    }
    static ScriptedAnswer offline() { return {0, {}, true, 0}; }
    ScriptedAnswer &after(int ms)
    {
        delayMs = ms;
        return *this;
    }
};

class ScriptedTransport : public HTTPTransport
{
public:
    std::function<ScriptedAnswer(const HTTPRequest &)> script;
    QList<HTTPRequest> requests;

    QCoro::Task<HTTPReply> send(HTTPRequest request) override
    {
        requests.append(request);
        ScriptedAnswer answer = script ? script(request) : ScriptedAnswer{404, {}, false, 0};
        if (answer.delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(answer.delayMs));
        if (answer.unreachable)
            throw NativeURLError(NativeURLError::cannotConnectToHost);
        HTTPReply reply;
        reply.body = answer.body;
        reply.status = answer.status;
        reply.url = request.url;
        co_return reply;
    }

    int countTo(const QString &path) const
    {
        int n = 0;
        for (const auto &r : requests)
            n += r.url.path() == path ? 1 : 0;
        return n;
    }
};

inline QString base64Url(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A token whose payload holds "sub" and, when given, "exp".
inline QString makeJwt(std::optional<QDateTime> expiry, const QString &subject = QStringLiteral("user-1"))
{
    QJsonObject payload{{"sub", subject}};
    if (expiry)
        payload.insert("exp", double(expiry->toSecsSinceEpoch()));
    return base64Url(R"({"alg":"HS256","typ":"JWT"})") + "."
        + base64Url(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + "." + base64Url("signature");
}

#include <QEventLoop>
#include <exception>
#include <optional>

// Runs a task to its end in a local event loop and hands back its value or rethrows its
// failure (also when the task fails before its first suspension).
template<typename T>
T runTask(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto drive = [&]() -> QCoro::Task<> {
        try {
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto driver = drive();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void runTask(QCoro::Task<> task)
{
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto drive = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto driver = drive();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}
