#pragma once

#include "backend/models/CompactText.h"
#include "backend/models/NativeCapturePurpose.h"
#include "backend/models/NativeChatMessageRecord.h"
#include "backend/models/NativeInsightAction.h"
#include "backend/models/NativeOverviewSections.h"
#include "backend/models/NativeTranscriptSegment.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

struct SessionRowData;

// The state a session row shows (SessionRowData::Status).
enum class SessionRowStatus { SummaryReady, Processing, NeedsRetry, ActionItems, Draft };

// What a placeholder row needs of a queued capture. Any upload job type with these members
// (captureId, title, durationMs, purpose, createdAt, fileName, ownerUserId) converts to it.
struct NativePlaceholderSource
{
    QString captureId;
    QString title;
    qint64 durationMs = 0;
    NativeCapturePurpose purpose = NativeCapturePurpose::Meeting;
    QDateTime createdAt;
    QString fileName;
    std::optional<QString> ownerUserId;
};

// One session (a recorded meeting or lecture) with everything the backend made of it.
// Times stay ISO-8601 texts as received and are parsed only when compared or shown.
struct NativeSessionRecord
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString createdAt MEMBER createdAt)
    Q_PROPERTY(QString occurredAt MEMBER occurredAt)
    Q_PROPERTY(QString updatedAt MEMBER updatedAt)
    Q_PROPERTY(qint64 durationMs MEMBER durationMs)
    Q_PROPERTY(QString transcript READ transcriptText)
    Q_PROPERTY(QStringList summary MEMBER summary)
    Q_PROPERTY(QStringList deadlines MEMBER deadlines)
    Q_PROPERTY(QStringList decisions MEMBER decisions)
    Q_PROPERTY(QStringList unresolvedQuestions MEMBER unresolvedQuestions)
    Q_PROPERTY(QStringList topics MEMBER topics)
    Q_PROPERTY(QString preview MEMBER preview)
    Q_PROPERTY(QString startHere MEMBER startHere)
    Q_PROPERTY(QString followUp MEMBER followUp)
    Q_PROPERTY(QString audioName MEMBER audioName)
    Q_PROPERTY(bool audioStored MEMBER audioStored)
    Q_PROPERTY(QString source MEMBER source)
    Q_PROPERTY(bool pendingLiveInsights MEMBER pendingLiveInsights)
    Q_PROPERTY(QString insightError MEMBER insightError)
    Q_PROPERTY(QString ownerUserId MEMBER ownerUserId)
    Q_PROPERTY(bool sharedSession MEMBER sharedSession)
    Q_PROPERTY(bool sharedWithMe MEMBER sharedWithMe)
    Q_PROPERTY(QString shareStatus MEMBER shareStatus)
    Q_PROPERTY(QString sharedByEmail MEMBER sharedByEmail)
    Q_PROPERTY(bool isLecture READ isLecture)
    Q_PROPERTY(bool hasTranscript READ hasTranscript)
public:
    QString id;
    QString title;
    QString createdAt;
    QString occurredAt;
    QString updatedAt;
    qint64 durationMs = 0;
    // Most of a record's memory, and read only when one session is shown, asked or searched.
    CompactText transcript;
    QList<NativeTranscriptSegment> transcriptSegments;
    QStringList summary;
    QList<NativeInsightAction> actions;
    QStringList deadlines;
    QStringList decisions;
    QStringList unresolvedQuestions;
    QStringList topics;
    QString preview;
    QString startHere;
    QString followUp;
    QString audioName;
    QString audioCloudPath;
    bool audioStored = false;
    QString source;
    bool pendingLiveInsights = false;
    QString insightError;
    QString ownerUserId;
    bool sharedSession = false;
    bool sharedWithMe = false;
    QString shareStatus;
    QString sharedByEmail;
    QList<NativeChatMessageRecord> chat;
    std::optional<NativeCapturePurpose> capturePurpose;
    std::optional<QByteArray> studyMaterialData;
    std::optional<QString> studyMaterialError;
    std::optional<QString> studyMaterialErrorCode;
    std::optional<QString> pendingCaptureId;
    std::optional<QString> captureFailure;
    std::optional<QString> projectId;
    std::optional<QMap<QString, QString>> speakerNames;
    std::optional<QList<NativeSummaryChange>> summaryChanges;
    std::optional<NativeOverviewSections> overviewSections;
    std::optional<bool> audioRetired;
    std::optional<bool> summaryChangesPending;
    std::optional<QString> sharedAt;
    std::optional<QString> notesJobId;
    std::optional<QString> serverCaptureId;

    bool operator==(const NativeSessionRecord &) const = default;

    // ---- Reading from the backend --------------------------------------------------------
    // Builds a complete record from one loosely typed session object; never fails.
    static NativeSessionRecord fromBackendSession(const QJsonObject &session, const QString &fallbackId = {},
                                                  const QString &fallbackTitle = {},
                                                  const QString &fallbackCreatedAt = {},
                                                  const QString &fallbackUpdatedAt = {});
    // The meeting time to keep: the recording time when the meeting time is missing or lies
    // more than a day after it.
    static QString happenedAt(const QString &occurred, const QString &recordedAt);
    // The one reader of backend times: RFC 3339 date-times with or without a fraction.
    // Successful parses are cached by their exact text; safe from any thread.
    static std::optional<QDateTime> date(const QString &text);
    // The same as milliseconds since 1970.
    static std::optional<qint64> dateMs(const QString &text);
    // How many texts were actually parsed (not served from the cache) in this process.
    static quint64 dateParseCount();
    static QStringList nativeDeadlineRows(const QStringList &rows);
    static bool nativeHasExplicitDeadlineCue(const QString &text);

    // ---- Stored form (caches) -------------------------------------------------------------
    QJsonObject toStored() const;
    static std::optional<NativeSessionRecord> fromStored(const QJsonObject &object, QString *error = nullptr);
    // A list as one JSON array, and back; one unreadable record fails the whole list.
    static QByteArray encodeList(const QList<NativeSessionRecord> &records);
    static std::optional<QList<NativeSessionRecord>> decodeList(const QByteArray &bytes, QString *error = nullptr);

    // ---- Share payload and placeholder ----------------------------------------------------
    // A backend-shaped session object for sharing with another account.
    QJsonObject sharePayload() const;
    // The row that stands for a capture whose upload is still running.
    static NativeSessionRecord placeholder(const NativePlaceholderSource &job, const QString &ownerUserId);
    template<typename Job>
        requires requires(const Job &j) {
            j.captureId;
            j.fileName;
            j.durationMs;
        }
    static NativeSessionRecord placeholder(const Job &job, const QString &ownerUserId)
    {
        return placeholder(NativePlaceholderSource{job.captureId, job.title, job.durationMs, job.purpose,
                                                   job.createdAt, job.fileName, job.ownerUserId},
                           ownerUserId);
    }

    // ---- Derived values -------------------------------------------------------------------
    bool isLecture() const { return capturePurpose == NativeCapturePurpose::Lecture; }
    bool hasTranscript() const;
    QString transcriptText() const { return transcript.toString(); }
    bool changedRecently(const QDateTime &now) const;
    bool changedRecently() const;
    std::optional<qint64> displayDurationMs() const;
    static QString formatDuration(qint64 ms);
    // "h:mm a" today, "Yesterday", "MMM d" older, "Recent" when the text is no time.
    static QString formatTime(const QString &time, const QDateTime &now, const QLocale &locale = QLocale::system(),
                              const QTimeZone &zone = QTimeZone::systemTimeZone());
    static QString formatTime(const QString &time);
    // Order of session lists (newest first); a session shared with the user counts from then.
    QDateTime listDate() const;
    qint64 listDateMs() const;
    // Picks the newer of two copies of one session.
    QDateTime sortDate() const;
    qint64 sortDateMs() const;
    bool lectureVerdictIsStale() const;
    bool lectureNotesUnavailable() const;
    bool lectureMaterialIsCurrent() const;
    static QString lectureTranscriptFingerprint(const QString &transcript);
    SessionRowStatus status(const QDateTime &now) const;
    SessionRowStatus status() const;
    NativeSessionRecord renamed(const QString &newTitle) const;
    NativeSessionRecord withChat(const QList<NativeChatMessageRecord> &messages) const;
    SessionRowData rowData(const QDateTime &now) const;
    SessionRowData rowData() const;
};

size_t qHash(const NativeSessionRecord &record, size_t seed = 0);

// "Distant past": the order key of a session without any readable time.
inline constexpr qint64 nativeDistantPastMs = std::numeric_limits<qint64>::min();

Q_DECLARE_METATYPE(NativeSessionRecord)
