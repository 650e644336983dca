#pragma once

#include "backend/models/NativeCaptureUploadJob.h"
#include "platform/KeyedListModel.h"
#include "recorder/NativeRecordingInbox.h"
#include "uploads/NativeCaptureUploadStatus.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <functional>
#include <optional>

class AccountSession;
class NativeCaptureUploader;
class NativeSessionStore;

// One row of the unsaved recordings card, as shown.
struct UnsavedRecordingRow
{
    QString fileName;
    QString line;     // "Meeting · 00:12", "Lecture · 1:02:05", "Meeting · Interrupted, may not play"
    QString dateText; // when the row has no upload status
    QString statusKind; // "" or the queue's status: uploading, waitingForNetwork, processing, retryingSoon
    QString statusTitle;
    QString statusSymbol;
    bool statusWarns = false; // orange instead of lime
    QString statusSpoken;     // the title, ". " and the spoken detail
    bool showsSpinner = false;
    bool showsSave = false;
    bool showsMenu = false;

    bool operator==(const UnsavedRecordingRow &) const = default;
};

// The card of in-window recordings kept on this computer: one row per unsaved recording with its
// upload status, a save from the card (always the awaited completion, signed in), and a delete
// after a confirmation. Main thread only.
class UnsavedRecordingsCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that shows the card")
    Q_PROPERTY(QAbstractListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool shows READ shows NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY contentChanged)
    Q_PROPERTY(QString message READ message NOTIFY contentChanged)
    Q_PROPERTY(QString pendingDelete READ pendingDelete NOTIFY contentChanged)
public:
    using Complete = CaptureClient::Start;

    struct Dependencies
    {
        NativeRecordingInbox *inbox = nullptr;
        AccountSession *account = nullptr;
        NativeCaptureUploader *uploader = nullptr;
        NativeSessionStore *sessions = nullptr;
        // Where a saved recording goes: the capture client's awaited completion unless replaced.
        CaptureClient *capture = nullptr;
        Complete complete;
    };

    UnsavedRecordingsCardModel(Dependencies dependencies, QObject *parent = nullptr);
    ~UnsavedRecordingsCardModel() override;

    // The card's rows over the inbox's list and the queue's statuses.
    static QList<UnsavedRecordingRow> rowsFor(const QList<NativeStoredRecording> &recordings,
                                              const QMap<QString, NativeCaptureUploadStatus> &statuses,
                                              const QSet<QString> &saving);
    static QString titleFor(int count);
    static QString subtitleFor(const QList<NativeStoredRecording> &recordings,
                               const QMap<QString, NativeCaptureUploadStatus> &statuses, bool online);

    // A save from the card ended without error (the host's handler).
    std::function<void(const NativeCaptureResult &)> onSaved;

    QAbstractListModel *rows() const { return m_rows; }
    bool shows() const { return m_rows->rowCount() > 0; }
    QString title() const { return titleFor(m_rows->rowCount()); }
    QString subtitle() const;
    QString message() const { return m_message; }
    QString pendingDelete() const { return m_pendingDelete; }

    // The row's "Save": saves from the card unless something else holds the file.
    Q_INVOKABLE void save(const QString &fileName);
    QCoro::Task<> saveRecording(NativeStoredRecording recording);
    // The options item asks first; the dialog answers.
    Q_INVOKABLE void askDelete(const QString &fileName);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void dismissDelete();
    QCoro::Task<> deleteRecording(QString fileName);

    void refresh();

signals:
    void contentChanged();
    // A save from the card ended without error: the id of its session.
    void saved(const QString &sessionId);
    // Any save or delete from the card ended (tests and hosts wait on it).
    void workEnded();

private:
    void setMessage(const QString &message);

    Dependencies m_deps;
    KeyedListModel<UnsavedRecordingRow> *m_rows;
    QSet<QString> m_saving;
    QString m_message;
    QString m_pendingDelete;
};
