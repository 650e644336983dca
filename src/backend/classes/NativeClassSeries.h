#pragma once

#include "backend/api/HTTPSend.h"
#include "backend/models/NativeSessionRecord.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class AccountSession;

// One lecture of a class: its session and the two fields only a class carries.
struct NativeClassLecture
{
    NativeSessionRecord record;
    bool stale = true;
    QString contributedByUserId;

    QString id() const { return record.id; }
    bool operator==(const NativeClassLecture &) const = default;
};

// The exam sheet of a class: sections of cards, each card one explicit, reviewed exam hint of a
// lecture.
struct NativeClassExamGuide
{
    struct Card
    {
        QString lectureId;
        qint64 index = 0; // position in the lecture's exam-hint list

        QString id() const { return lectureId + QLatin1Char('#') + QString::number(index); }
        bool operator==(const Card &) const = default;
    };

    struct Section
    {
        QString key;
        QString label;
        QList<Card> cards; // never empty

        QString id() const { return key; }
        bool operator==(const Section &) const = default;
    };

    qint64 total = 0;        // distinct cards over all sections
    qint64 lectureCount = 0; // distinct lectures among them
    QList<Section> sections;

    // The backend's "examGuide" object (none when it sent none) read against the lectures' hints.
    static NativeClassExamGuide fromPayload(const std::optional<QJsonObject> &payload,
                                            const QList<NativeClassLecture> &lectures);
    bool operator==(const NativeClassExamGuide &) const = default;
};

inline size_t qHash(const NativeClassExamGuide::Card &card, size_t seed = 0)
{
    return qHashMulti(seed, card.lectureId, card.index);
}

// A topic the teacher stressed, merged across lectures.
struct NativeClassStressedTopic
{
    QString lectureId; // the lecture where it was first found
    QString topicId;
    QString title;
    QString point;
    qint64 lectures = 1; // distinct lectures that raised it
    qint64 order = 0;    // position of the first lecture in the merged list

    QString id() const { return lectureId + QLatin1Char(':') + topicId; }
    bool operator==(const NativeClassStressedTopic &) const = default;

    // Ranked by lecture count, then by first lecture.
    static QList<NativeClassStressedTopic> merged(const QList<NativeClassLecture> &lectures);
    // Two titles name one topic: most of their long words are shared.
    static bool titlesMatch(const QString &a, const QString &b);
};

// One class as the viewer sees it: revision, rights, lectures in class order and exam guide.
struct NativeClassSeriesResponse
{
    qint64 revision = 0;
    bool canEdit = false;
    bool canManage = false;
    QList<NativeClassLecture> lectures;
    NativeClassExamGuide examGuide;

    // Throws NativeCaptureError::invalidResponse without a "workspace" object or a "sessions"
    // array of objects; every other field falls back to its default.
    static NativeClassSeriesResponse fromPayload(const QJsonObject &payload);
    bool operator==(const NativeClassSeriesResponse &) const = default;
};

// The class requests of the product backend and their saved copies.
namespace NativeClassSeriesAPI {

inline constexpr double readTimeout = 15;
inline constexpr double actionTimeout = 45;
inline constexpr double generateTimeout = 600;

// "class-series:<owner>:<project>"
QString cacheKey(const QString &projectId, const QString &ownerUserId);

// The request of the road below: no Accept, the token as given after a trimmed check, GETs carry
// only the two ids in the query. Throws for a blank token or an address that cannot be formed.
HTTPRequest classRequest(const QString &path, const QByteArray &method, const QJsonObject &body,
                         const QString &accessToken, double timeout);
// 600 s for "generate", 45 s for any other action, 15 s for a read.
double timeoutFor(const std::optional<QJsonObject> &action);

// The one road of the class requests (reads, actions, attach, lecture removal): the reply object,
// or NativeCaptureError / NativeJSONError / the transfer error.
QCoro::Task<QJsonObject> request(QString path, QByteArray method, QJsonObject body, QString accessToken, double timeout);

// A read (no action: GET, 15 s) or a class action (POST, 45 s; 600 s for "generate"). A good
// reply is saved as the class's copy; with an account given, only while the account that sent
// the request is still the one signed in.
QCoro::Task<NativeClassSeriesResponse> load(QString projectId, QString ownerUserId, QString accessToken,
                                           qint64 revision, std::optional<QJsonObject> action,
                                           QPointer<AccountSession> account = {});

// Adds existing sessions to the class; throws unless the server confirms every id.
QCoro::Task<> attach(QStringList sessionIds, QString projectId, QString ownerUserId, QString accessToken);

// The last saved reply; none when there is no readable one.
std::optional<NativeClassSeriesResponse> cached(const QString &projectId, const QString &ownerUserId);

} // namespace NativeClassSeriesAPI
