#pragma once

#include "platform/FileChooser.h"
#include "backend/AccountSession.h"
#include "backend/models/NativeLectureResources.h"
#include "backend/models/NativeSessionRecord.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterials.h"
#include "design/NotificationCenter.h"
#include "platform/KeyedListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <functional>
#include <optional>

// The rules of a lecture's materials tab: who manages the materials, the status line, the
// library's cards, the material open in the reader and the slide request handed to it, the
// remove confirmation, the add zone's drop and picker, and the file-picker offer when the side
// panel is brought forward for a lecture without materials. The model observes the lecture's
// one materials model and never owns it.
class MacLectureMaterialsPanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Set by the side panel: the lecture's record and what the panel works with.
    Q_PROPERTY(NativeSessionRecord record READ record WRITE setRecord NOTIFY recordChanged)
    Q_PROPERTY(AccountSession *account READ account WRITE setAccount NOTIFY dependenciesChanged)
    Q_PROPERTY(LectureResourcesModel *resources READ resources WRITE setResources NOTIFY dependenciesChanged)
    Q_PROPERTY(MacLectureMaterials *slides READ slides WRITE setSlides NOTIFY dependenciesChanged)
    Q_PROPERTY(NotificationCenter *notices READ notices WRITE setNotices NOTIFY dependenciesChanged)

    Q_PROPERTY(QString sessionId READ sessionId NOTIFY recordChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY recordChanged)

    // The status line: none, a failure or work under way.
    Q_PROPERTY(StatusKind statusKind READ statusKind NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    // "Retry", "Retry loading" or "" under an error.
    Q_PROPERTY(QString retryTitle READ retryTitle NOTIFY stateChanged)
    Q_PROPERTY(bool working READ working NOTIFY stateChanged)
    Q_PROPERTY(QString dropZoneTitle READ dropZoneTitle NOTIFY stateChanged)
    Q_PROPERTY(bool hasDocuments READ hasDocuments NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel *documents READ documentsModel CONSTANT)

    // The material open in the reader ("" for the library) and its current version.
    Q_PROPERTY(bool isReading READ isReading NOTIFY readingChanged)
    Q_PROPERTY(QString readingId READ readingId NOTIFY readingChanged)
    Q_PROPERTY(QString readingName READ readingName NOTIFY readingChanged)
    Q_PROPERTY(QString readingFormat READ readingFormat NOTIFY readingChanged)
    Q_PROPERTY(int readingPageCount READ readingPageCount NOTIFY readingChanged)
    // The last slide request taken, handed to the reader.
    Q_PROPERTY(QString requestId READ requestId NOTIFY requestChanged)
    Q_PROPERTY(QString requestDocumentId READ requestDocumentId NOTIFY requestChanged)
    Q_PROPERTY(int requestPage READ requestPage NOTIFY requestChanged)

    // The material waiting for the remove confirmation.
    Q_PROPERTY(bool confirmingRemove READ confirmingRemove NOTIFY confirmRemoveChanged)
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY confirmRemoveChanged)

public:
    enum class StatusKind { NoStatus, Failure, Progress };
    Q_ENUM(StatusKind)

    struct Deps
    {
        QPointer<AccountSession> account;
        QPointer<LectureResourcesModel> resources;
        QPointer<MacLectureMaterials> slides;
        QPointer<NotificationCenter> notices;
        // Waits the given milliseconds before the file-picker offer; a timer when empty.
        std::function<QCoro::Task<>(qint64 ms)> wait;
    };

    // One card of the library.
    struct Card
    {
        QString id;
        QString name;
        bool isSlides = false;
        QString icon;
        QString meta;
        QString readTitle;
        QString readHelp;
        bool operator==(const Card &) const = default;
    };

    explicit MacLectureMaterialsPanelModel(QObject *parent = nullptr);
    MacLectureMaterialsPanelModel(Deps deps, const NativeSessionRecord &record, QObject *parent = nullptr);
    ~MacLectureMaterialsPanelModel() override;

    NativeSessionRecord record() const { return m_record; }
    void setRecord(const NativeSessionRecord &record);
    AccountSession *account() const { return m_deps.account; }
    void setAccount(AccountSession *account);
    void setResources(LectureResourcesModel *resources);
    MacLectureMaterials *slides() const { return m_deps.slides; }
    void setSlides(MacLectureMaterials *slides);
    NotificationCenter *notices() const { return m_deps.notices; }
    void setNotices(NotificationCenter *notices);

    QString sessionId() const { return m_record.id; }
    bool canManage() const;
    LectureResourcesModel *resources() const { return m_deps.resources; }
    StatusKind statusKind() const;
    QString statusText() const;
    QString retryTitle() const;
    bool working() const;
    QString dropZoneTitle() const;
    bool hasDocuments() const;
    QAbstractItemModel *documentsModel() { return &m_cards; }
    bool isReading() const;
    QString readingId() const { return m_reading; }
    QString readingName() const;
    QString readingFormat() const;
    int readingPageCount() const;
    QString requestId() const { return m_request ? m_request->id : QString(); }
    QString requestDocumentId() const { return m_request ? m_request->documentId : QString(); }
    int requestPage() const { return m_request ? m_request->page : 0; }
    bool confirmingRemove() const { return !m_confirmRemove.isEmpty(); }
    QString removeTitle() const;

    // The load: takes a waiting slide request, loads the materials, and takes it again so that
    // a request for a material that was not listed yet opens once the list has arrived. Runs
    // when the panel comes on screen and whenever the load key changes.
    Q_INVOKABLE void start();
    QCoro::Task<> loadTask();
    // The pending slide request of this lecture, opened when its material is listed.
    Q_INVOKABLE void takeSlideRequest();

    Q_INVOKABLE void open(const QString &documentId);
    Q_INVOKABLE void back();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void askRemove(const QString &documentId);
    Q_INVOKABLE void confirmRemove();
    Q_INVOKABLE void dismissRemove();

    // The add zone: the files of a drop that it takes (PDF and PPTX, in drop order); a drop is
    // refused (false) while the materials are busy or when it holds none of them.
    static QList<QUrl> acceptedFiles(const QList<QUrl> &urls);
    Q_INVOKABLE bool drop(const QList<QUrl> &urls);
    // The picker ("Add", PDF or PPTX, several files), unless the materials are busy; the chosen
    // files go to filesChosen.
    Q_INVOKABLE void chooseFiles();
    static FileChooserRequest pickerRequest();
    Q_INVOKABLE void filesChosen(const QList<QUrl> &urls);

    // The panel's scale for its width.
    Q_INVOKABLE static qreal scaleFor(qreal width);

    // The card of a material: its icon, meta line and read button.
    static Card cardFor(const NativeLectureDocument &document);

signals:
    void recordChanged();
    void dependenciesChanged();
    void stateChanged();
    void readingChanged();
    void requestChanged();
    void confirmRemoveChanged();
    // The file picker was opened.
    void pickFilesRequested();

private:
    void refresh();
    void connectResources();
    void connectNotices();
    void showMaterials(const QString &sessionId);
    QCoro::Task<> offerPicker();
    std::optional<NativeLectureDocument> document(const QString &id) const;

    struct Request
    {
        QString id;
        QString documentId;
        int page = 0;
    };

    Deps m_deps;
    NativeSessionRecord m_record;
    KeyedListModel<Card> m_cards;
    QString m_reading;
    QString m_confirmRemove;
    std::optional<Request> m_request;
    bool m_started = false;
};
