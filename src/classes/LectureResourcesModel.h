#pragma once

#include "backend/classes/ClassesClient.h"
#include "backend/models/NativeLectureResources.h"
#include "backend/models/NativeSessionRecord.h"
#include "platform/KeyedListModel.h"

#include <QByteArray>
#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QPromise>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AccountSession;

// The one materials model of a lecture session, shared by every view of the lecture: the
// materials last accepted from the backend, their automatic preparation ("slide-notes", once per
// revision, its progress followed every 4 seconds), upload and removal, and page images. Main
// thread only. Operations never throw; failures land in `error`. The work views start runs in
// tasks of the model's own, which no view cancels; only the end of the account stops them, and
// a reply to a request made under another account is dropped.
class LectureResourcesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lecture materials models come from the application's services.")

    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    Q_PROPERTY(QString ownerUserId READ ownerUserId CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool uploadingFiles READ uploadingFiles NOTIFY stateChanged)
    Q_PROPERTY(QString status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(qint64 revision READ revision NOTIFY resourcesChanged)
    Q_PROPERTY(int documentCount READ documentCount NOTIFY resourcesChanged)
    Q_PROPERTY(bool hasSlideNotes READ hasSlideNotes NOTIFY resourcesChanged)
    Q_PROPERTY(bool hasClassView READ hasClassView NOTIFY resourcesChanged)
    // Rows: id, name, format, pageCount, readablePages, sizeText, bytes, stale, visionRead,
    // visionCurrent, visionFailed, linked, linkedTopics, matchCount, slides (a "pptx").
    Q_PROPERTY(QAbstractItemModel *documents READ documentsModel CONSTANT)

public:
    static constexpr qint64 maxFileBytes = 31'457'280; // 30 MB
    static constexpr int maxDocuments = 8;
    static constexpr qint64 restartDelayMs = 8'000;
    static constexpr qint64 progressIntervalMs = 4'000;
    static constexpr int thumbnailWidth = 480;
    static inline const QString mergeStep = QStringLiteral("slide-notes");

    // The backend calls, the waits and the thumbnail drawing; the client's calls and the real
    // waits and drawing when empty.
    struct Services
    {
        // The lecture's materials as the account reaches them; the calls below go through it
        // when not given.
        ClassesClient *client = nullptr;
        std::function<QCoro::Task<NativeLectureResources>(QString sessionId, QString ownerUserId)> list;
        std::function<QCoro::Task<QPair<NativeLectureResources, QString>>(
            QString sessionId, QString ownerUserId, QString fileName, QByteArray data, QString contentType)>
            upload;
        std::function<QCoro::Task<NativeLectureResources>(QString step, QString sessionId, QString ownerUserId,
                                                          std::optional<QString> documentId, bool force)>
            prepare;
        std::function<QCoro::Task<NativeLectureResources>(QString sessionId, QString ownerUserId, QString documentId)>
            remove;
        std::function<QCoro::Task<NativeLectureResourceUpdate>(QString sessionId, QString ownerUserId,
                                                               qint64 revision)>
            progress;
        std::function<QCoro::Task<QImage>(QString sessionId, QString ownerUserId, QString documentId, qint64 page,
                                          std::optional<QString> box)>
            pageImage;
        // Waits the milliseconds; QCoro::sleepFor when empty.
        std::function<QCoro::Task<>(qint64 ms)> wait;
        // Draws a thumbnail off the GUI thread; a worker-thread scaling when empty.
        std::function<QCoro::Task<QImage>(QImage page)> thumbnail;
        // The byte budget of the page-image cache.
        qint64 imageCacheBytes = 96ll * 1024 * 1024;
    };

    LectureResourcesModel(QString sessionId, QString ownerUserId, AccountSession *account, Services services,
                          QObject *parent = nullptr);
    ~LectureResourcesModel() override;

    // The key views restart their loading with: the session id, "|", then the study material's
    // trimmed "sourceFingerprint" and "generatedAt" texts.
    static QString loadKey(const NativeSessionRecord &record);
    // document ":" page, then ":" box when a box is given.
    static QString imageKey(const QString &document, qint64 page, const std::optional<QString> &box);
    // At most 480 wide, keeping the aspect; a narrower image is its own thumbnail.
    static QImage makeThumbnail(const QImage &page);

    QString sessionId() const { return m_sessionId; }
    // The client the materials are read through; none in a model given its calls alone.
    ClassesClient *client() const { return m_client; }
    QString ownerUserId() const { return m_ownerUserId; }
    const NativeLectureResources &resources() const { return m_resources; }
    bool loaded() const { return m_loaded; }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool uploadingFiles() const { return m_uploadingFiles; }
    QString status() const { return m_status; }
    QString error() const { return m_error; }
    qint64 revision() const { return m_resources.revision; }
    int documentCount() const { return int(m_resources.documents.size()); }
    bool hasSlideNotes() const { return m_resources.slideNotes.has_value(); }
    bool hasClassView() const { return m_resources.classView.has_value(); }
    QAbstractItemModel *documentsModel() { return &m_documents; }

    // Loading and preparation.
    QCoro::Task<> loadIfNeeded(bool canManage);
    QCoro::Task<> load(bool canManage);
    QCoro::Task<> autoPrepare(bool force);

    // Files: a batch of picked or dropped local files, one file in memory, one removal.
    QCoro::Task<> upload(QList<QUrl> files);
    QCoro::Task<> upload(QString fileName, QByteArray data, QString contentType);
    QCoro::Task<> remove(QString documentId);

    // A page image, or its thumbnail; none when it cannot be had. One request per key in flight.
    QCoro::Task<std::optional<QImage>> image(QString document, qint64 page, bool thumbnail,
                                             std::optional<QString> box);

    // The same, started for the views in the model's own tasks.
    Q_INVOKABLE void startLoadIfNeeded(bool canManage);
    Q_INVOKABLE void startLoad(bool canManage);
    // The "Retry" buttons.
    Q_INVOKABLE void retryPreparation();
    Q_INVOKABLE void uploadFiles(const QList<QUrl> &files);
    Q_INVOKABLE void removeDocument(const QString &documentId);
    // The document's row as a map of the role names above; empty when the lecture has none such.
    Q_INVOKABLE QVariantMap document(const QString &documentId) const;

    // The account ended: everything returns to its first state, running work stops, images go.
    void forgetAccount();

signals:
    void stateChanged();
    void resourcesChanged();

public:
    // The account a piece of work belongs to; it ends with the account.
    struct Epoch;
    using EpochRef = std::shared_ptr<Epoch>;

private:
    QCoro::Task<> merge(bool force);
    QCoro::Task<> run(QString step, std::optional<QString> documentId, bool force);
    QCoro::Task<> watch(std::shared_ptr<Epoch> epoch, quint64 token, QString step,
                        std::optional<QString> documentId);
    QCoro::Task<QImage> fetchImage(QString key, QString document, qint64 page, std::optional<QString> box);
    QCoro::Task<QImage> thumbnailOf(QImage page);
    QCoro::Task<> wait(qint64 ms);
    QCoro::Task<> idle();
    void releaseIdleWaiters();
    static bool restarted(std::exception_ptr error);

    void setResources(const NativeLectureResources &resources);
    void guardedSet(const NativeLectureResources &resources);
    void setFlag(bool &flag, bool value);
    void setText(QString &text, const QString &value);

    QString m_sessionId;
    QString m_ownerUserId;
    QPointer<AccountSession> m_account;
    QPointer<ClassesClient> m_client;
    Services m_services;

    NativeLectureResources m_resources;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_busy = false;
    bool m_uploadingFiles = false;
    QString m_status;
    QString m_error;
    QString m_autoKey;
    std::optional<quint64> m_activeStep;
    quint64 m_nextStep = 0;
    std::shared_ptr<Epoch> m_epoch;
    QCache<QString, QImage> m_images;
    struct ImageFlight;
    QHash<QString, std::shared_ptr<ImageFlight>> m_imageTasks;
    // Batches waiting for `busy` to clear.
    QList<std::shared_ptr<QPromise<void>>> m_idleWaiters;
    KeyedListModel<NativeLectureDocument> m_documents;
};

// The lecture materials models of the process, one per session id, made on first request.
class LectureResourcesRegistry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the registry.")
public:
    // The services of a new model; its calls go through the registry's client unless they name
    // their own.
    using Factory = std::function<LectureResourcesModel::Services()>;
    explicit LectureResourcesRegistry(ClassesClient *client, Factory services = {}, QObject *parent = nullptr);

    // The model of the session; the owner given for a known session is ignored.
    Q_INVOKABLE LectureResourcesModel *model(const QString &sessionId, const QString &ownerUserId);
    // The model of the session when one was made.
    LectureResourcesModel *existing(const QString &sessionId) const { return m_models.value(sessionId); }
    // The account ended: every model forgets.
    void forgetAccount();

private:
    QPointer<ClassesClient> m_client;
    QPointer<AccountSession> m_account;
    Factory m_services;
    QHash<QString, LectureResourcesModel *> m_models;
};
