#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// The kind of a desktop recording. Stored as its raw value.
enum class RecordingMode { onlineMeeting, microphone, lecture };

// Where a recording stands. Stored as its raw value.
enum class RecordingState { recording, ready, saved };

// One raw track of a recording; not stored in the manifest.
enum class CaptureTrack { microphone, systemAudio };

// Raw values ("onlineMeeting", "recording", "mic", ...). A mode's id is its raw value.
QString rawValue(RecordingMode mode);
QString rawValue(RecordingState state);
QString rawValue(CaptureTrack track);
std::optional<RecordingMode> recordingModeFromRawValue(const QString &raw);
std::optional<RecordingState> recordingStateFromRawValue(const QString &raw);

// The mode's name on screen, and the texts the upload road sends for it.
QString title(RecordingMode mode);
QString purpose(RecordingMode mode);
QString captureMode(RecordingMode mode);

// Every mode, in order: onlineMeeting, microphone, lecture.
const QList<RecordingMode> &allRecordingModes();
// Every track, in order: microphone, systemAudio.
const QList<CaptureTrack> &allCaptureTracks();
// "mic.pcm" or "system.pcm".
QString trackFileName(CaptureTrack track);

// One local recording, stored as "manifest.json" in its folder.
struct RecordingManifest
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString captureId MEMBER captureId CONSTANT)
    Q_PROPERTY(QString modeId READ modeId CONSTANT)
    Q_PROPERTY(bool includesSystemAudio MEMBER includesSystemAudio CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt CONSTANT)
    Q_PROPERTY(qint64 durationMs MEMBER durationMs CONSTANT)
    Q_PROPERTY(QString stateId READ stateId CONSTANT)
    Q_PROPERTY(QString ownerUserId MEMBER ownerUserId CONSTANT)
    Q_PROPERTY(QString ownerEmail MEMBER ownerEmail CONSTANT)
    Q_PROPERTY(bool wasInterrupted MEMBER wasInterrupted CONSTANT)
    Q_PROPERTY(bool awaitingAutoSave MEMBER awaitingAutoSave CONSTANT)
    Q_PROPERTY(QString lastError MEMBER lastError CONSTANT)
    Q_PROPERTY(QString sessionId MEMBER sessionId CONSTANT)
    Q_PROPERTY(QString sessionTitle MEMBER sessionTitle CONSTANT)
    Q_PROPERTY(QString savedNote MEMBER savedNote CONSTANT)
    Q_PROPERTY(QString displayTitle READ displayTitle CONSTANT)
    Q_PROPERTY(QString saveFailureLine READ saveFailureLine CONSTANT)

public:
    QString id;
    QString captureId;
    RecordingMode mode = RecordingMode::onlineMeeting;
    bool includesSystemAudio = false;
    QString title;
    QDateTime createdAt;
    qint64 durationMs = 0;
    RecordingState state = RecordingState::recording;
    QString ownerUserId;
    QString ownerEmail;
    bool wasInterrupted = false;
    bool awaitingAutoSave = false;
    QString lastError;
    qint64 serverFailures = 0;
    QString sessionId;
    QString sessionTitle;
    QString savedNote;
    std::optional<QDateTime> savedAt;
    std::optional<QString> classProjectId;
    std::optional<QString> classOwnerUserId;

    RecordingManifest() = default;
    // A new recording: captureId is id without "-", every other field takes its initial value.
    RecordingManifest(const QString &id, RecordingMode mode, bool includesSystemAudio, const QString &title,
                      const QDateTime &createdAt, const QString &ownerUserId, const QString &ownerEmail);

    // [microphone], plus systemAudio when computer audio is recorded.
    QList<CaptureTrack> tracks() const;
    // classProjectId trimmed; absent when missing or blank.
    std::optional<QString> pendingClassId() const;
    // sessionTitle, else title, else a name for the mode.
    QString displayTitle() const;
    // The status line for lastError (see SaveFailureText::line).
    QString saveFailureLine() const;

    QString modeId() const { return rawValue(mode); }
    QString stateId() const { return rawValue(state); }

    // The "manifest.json" form: pretty-printed, keys sorted, dates to the whole second in UTC.
    QByteArray toJson() const;
    // Strict reading: absent when the bytes are not a complete, well-typed manifest.
    static std::optional<RecordingManifest> fromJson(const QByteArray &json);

    bool operator==(const RecordingManifest &other) const = default;
};

Q_DECLARE_METATYPE(RecordingManifest)
