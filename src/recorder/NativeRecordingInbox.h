#pragma once

#include "backend/capture/CaptureClient.h"
#include "backend/models/NativeCapturePurpose.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class AccountSession;
class Clock;

// The file of a stopped in-window recording.
struct NativeAudioRecording
{
    QString url; // local path
    QString fileName;
    QString mimeType; // "audio/aac" for an .aac file, else "audio/mp4"
    double duration = 0; // seconds, pauses excluded

    static NativeAudioRecording at(const QString &path, double duration);
    bool operator==(const NativeAudioRecording &) const = default;
};

// The sidecar of one in-window recording, stored beside its audio as "<file name>.json".
struct NativeStoredRecording
{
    enum class State { recording, finished };

    QString fileName;
    NativeCapturePurpose purpose = NativeCapturePurpose::Meeting;
    double durationSeconds = 0;
    QDateTime createdAt; // whole seconds, UTC
    State state = State::recording;
    std::optional<bool> interrupted;
    std::optional<QString> ownerUserId;

    QJsonObject toJson() const;
    // Nothing when a required key is missing or of the wrong type, the purpose or state is
    // unknown, or the date is not "yyyy-MM-ddTHH:mm:ssZ".
    static std::optional<NativeStoredRecording> fromJson(const QJsonObject &object);
    bool operator==(const NativeStoredRecording &) const = default;
};

// The in-window recorder's folder: every recording that the backend has not saved yet, with its
// sidecar; which files a recorder or a save holds; one saver at a time per recording. Main
// thread only.
class NativeRecordingInbox : public QObject, public CaptureClient::Inbox
{
    Q_OBJECT
    Q_PROPERTY(int unsavedCount READ unsavedCount NOTIFY unsavedChanged)
public:
    enum class Kind { recording, live, note };

    // What streaming while recording does for the inbox (the uploads area installs it); each
    // empty member does nothing, and without `remove` a recording's outbox folder is deleted with
    // it.
    struct Streaming
    {
        // A screen registered a new recording; streaming decides by itself whether it streams.
        std::function<void(const QString &path, NativeCapturePurpose purpose)> start;
        // The recording stopped: its loop ends and its stream is sealed.
        std::function<QCoro::Task<>(QString path)> stopped;
        // The recording leaves the device (saved by the server, or discarded).
        std::function<void(const QString &path, bool serverSaved)> remove;
    };

    // account: whose recordings are listed (the signed-in one); may be null (nobody).
    NativeRecordingInbox(QString directory, AccountSession *account, Clock &clock, QObject *parent = nullptr);

    // "InboxRecordings" in the application-data folder.
    static QString standardDirectory();
    QString directory() const override { return m_directory; }
    void setStreaming(Streaming streaming) { m_streaming = std::move(streaming); }

    static QString prefix(Kind kind);
    static QString defaultExtension(Kind kind);

    // Reserves a new file name and marks it in use; throws RecordingFileError when the folder
    // cannot be made.
    QString makeRecordingURL(Kind kind, const std::optional<QString> &fileExtension = std::nullopt);
    void track(const QString &path, NativeCapturePurpose purpose);
    void markFinished(const NativeAudioRecording &recording, NativeCapturePurpose purpose);
    void release(const QString &fileName) override;
    // Ready for upload. Files other than ".aac" come back unchanged.
    QCoro::Task<NativeAudioRecording> finalize(NativeAudioRecording recording);
    bool claim(const NativeStoredRecording &recording);
    void unclaim(const QString &fileName);
    void remove(const QString &fileName, bool serverSaved);
    void removeAll(const QString &ownedBy);
    void refresh() override;

    bool hasRecordingInUse() const { return !m_inUse.isEmpty(); }
    bool isInUse(const QString &fileName) const { return m_inUse.contains(fileName); }
    QList<NativeStoredRecording> unsaved() const { return m_unsaved; }
    int unsavedCount() const { return int(m_unsaved.size()); }
    std::optional<NativeStoredRecording> readMetadata(const QString &fileName) const;

    // Readable length of an audio file in seconds: for ADTS AAC its whole frames x 1024 / rate,
    // else what the container says; nothing when unreadable or empty. Any thread.
    static std::optional<double> playableDuration(const QString &path);
    // Copies the AAC frames of an ADTS file into an M4A file beside it (no new encoding); the
    // M4A's location, or nothing when the copy fails or is more than a second shorter. Runs
    // on a worker thread.
    static QCoro::Task<std::optional<QString>> rewrapAsM4A(QString aacPath);
    // A rewrap is kept when both lengths are known and it lost at most a second.
    static bool rewrapKeepsLength(std::optional<double> sourceSeconds, std::optional<double> targetSeconds);
    // Cuts an ADTS file after its last whole frame (a recording cut off mid-frame); false
    // when it cannot be read or written.
    static bool trimToWholeFrames(const QString &aacPath);

signals:
    void unsavedChanged();

private:
    bool ensureDirectory() const;
    void writeMetadata(const NativeStoredRecording &record) const;
    QList<NativeStoredRecording> allMetadata() const;
    QString currentProfileId() const;
    // Recordings left "recording" by a quit or crash become finished and interrupted.
    void recoverInterrupted();

    QString m_directory;
    QPointer<AccountSession> m_account;
    Clock &m_clock;
    QList<NativeStoredRecording> m_unsaved;
    QSet<QString> m_inUse;
    QSet<QString> m_claimed;
    Streaming m_streaming;
    bool m_recovered = false;
};
