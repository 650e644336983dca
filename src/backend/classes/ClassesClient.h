#pragma once

#include "backend/api/AccountBoundClient.h"
#include "backend/classes/NativeClassSeries.h"
#include "backend/models/NativeLectureResources.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

// The classes and lectures as the signed-in account reaches them: class reads and actions, the
// lecture study requests and a lecture's materials. The one place these requests get a token;
// the screens above only say what they want. None of these calls renews and retries after a
// refusal: a 401 surfaces as the call's error. Main thread only.
class ClassesClient : public QObject, public AccountBoundClient
{
    Q_OBJECT
public:
    explicit ClassesClient(AccountSession *account, QObject *parent = nullptr);

    // Whether the account holds a token now, without the network (false signed out).
    bool holdsToken() const;
    // The account's start-up for a call that must not wait on one later: renews the session
    // when it is due. Throws what the renewal throws.
    QCoro::Task<> renewIfDue() const;

    // -- Classes: the token held now.
    // A read (no action) or a class action; the reply is kept as the class's copy while the
    // account that asked is still the one signed in.
    QCoro::Task<NativeClassSeriesResponse> loadClass(QString projectId, QString ownerUserId, qint64 revision,
                                                    std::optional<QJsonObject> action) const;
    // Joins sessions to the class; throws unless the server confirms every id.
    QCoro::Task<> attachLectures(QStringList sessionIds, QString projectId, QString ownerUserId) const;
    // Takes a lecture out of the class; the reply says whether it was ("removed").
    QCoro::Task<QJsonObject> removeLecture(QString projectId, QString ownerUserId, QString sessionId) const;

    // -- Lecture study: one POST with the token held now. `fallback` is the sentence for a
    // refusal without one of its own.
    enum class StudyCall {
        Flashcards,      // a lecture's deck, written when missing or asked again
        FlashcardReview, // one card's rating
        Practice,        // a lecture's practice set
        PracticeGrade,   // one answer's grade
    };
    QCoro::Task<QJsonObject> study(StudyCall call, QJsonObject body, double timeoutSeconds, QString fallback) const;

    // -- A lecture's materials: the token held now.
    QCoro::Task<NativeLectureResources> lectureResources(QString sessionId, QString ownerUserId) const;
    QCoro::Task<QPair<NativeLectureResources, QString>> uploadLectureResource(QString sessionId, QString ownerUserId,
                                                                              QString fileName, QByteArray data,
                                                                              QString contentType) const;
    QCoro::Task<NativeLectureResources> prepareLectureResource(QString step, QString sessionId, QString ownerUserId,
                                                               std::optional<QString> documentId, bool force) const;
    QCoro::Task<NativeLectureResources> removeLectureResource(QString sessionId, QString ownerUserId,
                                                              QString documentId) const;
    QCoro::Task<NativeLectureResourceUpdate> lectureResourceProgress(QString sessionId, QString ownerUserId,
                                                                     qint64 revision) const;
    QCoro::Task<QImage> lecturePageImage(QString sessionId, QString ownerUserId, QString documentId, qint64 page,
                                         std::optional<QString> box) const;
    // A document's own file (or its PDF preview). The session is renewed first when due and
    // signed in; a renewal that fails leaves the token held now.
    QCoro::Task<QByteArray> lectureResourceFile(bool preview, QString sessionId, QString ownerUserId,
                                                QString documentId) const;

    // The token the tutor's web page signs its own requests with: renewed when `renew` (the page
    // was refused), else the current one; when that fails, the one held now; empty signed out.
    static QCoro::Task<QString> tutorPageToken(QPointer<AccountSession> account, bool renew);

private:
};
