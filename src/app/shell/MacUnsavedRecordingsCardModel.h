#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "recorder/RecordingManifest.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <functional>

class AccountSession;
class AppModel;
class NativeCaptureUploader;
class NativeSessionStore;

// What the home screen's "Not saved yet" card lists: the local recordings not saved yet and the
// user's own sessions whose capture failed on the server with nothing else still carrying it.
class MacUnsavedRecordingsCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("backend/stores/NativeSessionStore.h")
    Q_MOC_INCLUDE("uploads/AppModel.h")
    // The application model the recordings list reads its rows and actions from.
    Q_PROPERTY(AppModel *appModel READ appModel CONSTANT)
    // The session list a failed session's retry goes through.
    Q_PROPERTY(NativeSessionStore *sessionStore READ sessionStore CONSTANT)
    Q_PROPERTY(QVariantList failedSessions READ failedSessionsVariant NOTIFY contentChanged)
    Q_PROPERTY(int unsavedCount READ unsavedCount NOTIFY contentChanged)
    Q_PROPERTY(bool shows READ shows NOTIFY contentChanged)
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY isOnlineChanged)
public:
    struct Dependencies
    {
        AppModel *model = nullptr;
        NativeSessionStore *sessions = nullptr;
        AccountSession *account = nullptr;
        NativeCaptureUploader *uploader = nullptr;
    };

    explicit MacUnsavedRecordingsCardModel(QObject *parent = nullptr);
    MacUnsavedRecordingsCardModel(Dependencies dependencies, QObject *parent = nullptr);

    // The store's records, in store order, whose capture failed for this user and that nothing
    // else shows or still carries: no unsaved recording of that capture, no upload of it queued.
    // Empty unless signed in with a profile id.
    static QList<NativeSessionRecord> failedSessions(const QList<NativeSessionRecord> &sessions,
                                                     const QList<RecordingManifest> &unsaved, bool signedIn,
                                                     const QString &profileId,
                                                     const std::function<bool(const QString &)> &uploadHolds);

    // The model's visible recordings that are not saved (recording or ready), in model order.
    QList<RecordingManifest> unsavedRecordings() const;
    QList<NativeSessionRecord> failedSessions() const { return m_failed; }

    AppModel *appModel() const { return m_deps.model; }
    NativeSessionStore *sessionStore() const { return m_deps.sessions; }
    QVariantList failedSessionsVariant() const;
    int unsavedCount() const { return m_unsavedCount; }
    bool shows() const { return m_unsavedCount > 0 || !m_failed.isEmpty(); }
    bool isOnline() const;

    // Reads the lists again (each source's change calls it).
    void refresh();

signals:
    void contentChanged();
    void isOnlineChanged();

private:
    Dependencies m_deps;
    QList<NativeSessionRecord> m_failed;
    int m_unsavedCount = 0;
};
