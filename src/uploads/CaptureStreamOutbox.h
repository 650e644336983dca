#pragma once

#include "backend/api/AccountCalls.h"
#include "backend/api/HTTPSend.h"
#include "platform/TovrinError.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

class Clock;
class QNetworkAccessManager;

// The persisted outbox of one capture that is streamed while it is recorded: a folder with
// "manifest.json" (the state below), the parts "part-0", "part-1", ... and, once streaming was
// given up, "fallback.json". One live object per folder for the whole process run (open()).
//
// It lives on the main thread and is event-driven: operations that need no network run to
// completion when called; pump() and finish() await their requests, so staging, append() and
// markCancelled() can run between the steps of a pass. Reading and mixing audio for a part runs
// on the thread pool.
class CaptureStreamOutbox : public QObject
{
    Q_OBJECT
public:
    struct Part
    {
        qint64 sequence = 0;
        qint64 startMs = 0;
        qint64 endMs = 0;
        QString sha256;
        QString contentType;
        qint64 size = 0;
        bool acknowledged = false;
        bool operator==(const Part &) const = default;
    };

    struct State
    {
        QString captureId;
        QString ownerId;
        QString client;  // "macos" or "ios"
        QString purpose; // "meeting" or "lecture"
        qint64 chunkSeconds = 180;
        bool opened = false;
        bool stopped = false;
        std::optional<bool> cancelled;
        QList<Part> parts;
        std::optional<QString> captureMode;

        bool isCancelled() const { return cancelled.value_or(false); }
        QByteArray encoded() const;
        // Throws DecodeError for a manifest that lacks a required key or has a wrong type.
        static State decoded(const QByteArray &json);
        bool operator==(const State &) const = default;
    };

    class Failure : public TovrinError
    {
    public:
        enum class Kind { Server, Fallback, Identity, Incomplete };
        static Failure server(int status, const QString &text);
        static Failure fallback(const QString &reason);
        static Failure identity();
        static Failure incomplete();
        Kind kind() const { return m_kind; }
        int status() const { return m_status; }
        QString text() const { return m_text; } // the server's text, or the fallback reason

    private:
        Failure(Kind kind, int status, QString text, QString sentence);
        Kind m_kind;
        int m_status;
        QString m_text;
    };

    // A manifest that does not decode (damaged or foreign).
    class DecodeError : public TovrinError
    {
    public:
        DecodeError();
    };

    // The reason of every refusal once streaming was given up.
    static QString givenUpReason() { return QStringLiteral("The stream was given up"); }

    // The live outbox of the folder; creates the folder and its manifest when missing. Throws
    // Failure::identity() for a folder of another capture, owner, client or purpose.
    static CaptureStreamOutbox *open(const QString &directory, const QUrl &baseURL, const QString &captureId,
                                     const QString &ownerId, const QString &client, const QString &purpose,
                                     const std::optional<QString> &captureMode, QNetworkAccessManager *session);
    static bool isInFallback(const QString &directory);
    // Writes "fallback.json" unless it exists (the first reason stays).
    static void markFallback(const QString &directory, const QString &reason);
    static bool isPermanent(const std::exception_ptr &error);
    static bool isInterruption(const std::exception_ptr &error);
    // Whether the backend takes streamed captures at all; never fails.
    static QCoro::Task<bool> isEnabled(QUrl baseURL, AccountGrant grant, QNetworkAccessManager *session);
    static double backoffSeconds(int failures, std::optional<double> retryAfter);

    QString directory() const { return m_directory; }
    QUrl baseURL() const { return m_baseURL; }
    State snapshot() const { return m_state; }
    bool isFallback() const;
    void markFallback(const QString &reason);
    void append(const QByteArray &data, qint64 startMs, qint64 endMs, const QString &contentType);
    void markStopped();
    void markCancelled();

    QCoro::Task<> stagePCM(QStringList trackPaths, qint64 availableFrames, int sampleRate, bool stopped);
    QCoro::Task<> stageAAC(QString path, bool stopped);

    std::optional<QDateTime> retryPausedUntil() const { return m_notBefore; }
    int failures() const { return m_failures; }
    QCoro::Task<> pump(AccountGrant grant, QString ownerId, bool waitOutPause);
    // Seals the stream; returns {"chunkCount", "durationMs"} as sent.
    QCoro::Task<QMap<QString, qint64>> finish(AccountGrant grant, QString ownerId);

    // Time for the pause (tests pass a manual clock); the shared clock by default.
    void setClock(Clock *clock) { m_clock = clock; }
    QString partPath(qint64 sequence) const;

private:
    CaptureStreamOutbox(QString directory, QUrl baseURL, QNetworkAccessManager *session);

    void persist(); // writes m_state; throws on failure
    // Applies a change and saves it; on a failed save the change is undone and the error passed on.
    void changeState(const std::function<void(State &)> &change);
    void giveUp(const QString &reason); // sets the flag and writes the marker, ignoring its failure
    QDateTime now() const;

    QJsonObject body(const QString &action, const QJsonObject &chunk) const;
    QCoro::Task<HTTPReply> post(QString action, QJsonObject chunk, AccountGrant grant);
    QCoro::Task<> send(AccountGrant grant);
    QCoro::Task<> runPump(AccountGrant grant);
    QCoro::Task<> waitForStaging();

    QString m_directory;
    QUrl m_baseURL;
    QPointer<QNetworkAccessManager> m_session;
    State m_state;
    bool m_pumping = false;
    bool m_staging = false;
    bool m_fallback = false;
    int m_failures = 0;
    std::optional<QDateTime> m_notBefore;
    std::optional<double> m_serverRetryAfter;
    Clock *m_clock = nullptr;
};
