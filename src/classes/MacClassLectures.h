#pragma once

#include "classes/ClassMenuAction.h"

#include "backend/classes/ClassesClient.h"
#include "backend/classes/NativeClassSeries.h"
#include "projects/ProjectRecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AccountSession;
class Clock;
class Defaults;

// The classes behind the sidebar's class rows: the latest reply of each class, which class rows
// are expanded, and the reads that keep them current. Main thread only. Reads never report an
// error: a failed read leaves the store as it was.
class MacClassLectures : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root builds the class store.")
public:
    struct Services
    {
        // A class read (no action) or a class action; throws on failure. The client's when empty.
        std::function<QCoro::Task<NativeClassSeriesResponse>(QString projectId, QString ownerUserId, qint64 revision,
                                                              std::optional<QJsonObject> action)>
            load;
        // The class's saved copy, when there is one.
        std::function<std::optional<NativeClassSeriesResponse>(QString projectId, QString ownerUserId)> cached;
        // The catch-up read's wait; QCoro::sleepFor when empty.
        std::function<QCoro::Task<>(qint64 ms)> wait;
    };

    static inline const QString openClassesKey = QStringLiteral("tovrin.mac.sidebar.openClasses");
    static inline const QString openClassKey = QStringLiteral("tovrin.mac.sidebar.openClass");
    static constexpr qint64 refreshSpacingMs = 30'000;

    // A pending request for a class page to run one of its class menu commands.
    struct AddRequest
    {
        QString projectID;
        ClassMenuAction action = ClassMenuAction::addLecture;

        bool operator==(const AddRequest &) const = default;
    };

    MacClassLectures(Clock &clock, Defaults &defaults, Services services = {}, QObject *parent = nullptr);

    // Forgets everything when this account's signed-in user changes, and lets the default reads
    // save a class's copy only while the user who asked is still signed in.
    void followAccount(AccountSession *account);
    // The account's classes client: the reads go through it (while it holds a token), and the
    // store follows its account.
    void useClient(ClassesClient *client);

    const QHash<QString, NativeClassSeriesResponse> &classes() const { return m_classes; }
    const QSet<QString> &openClassIDs() const { return m_openClassIDs; }
    std::optional<QString> openClassID() const { return m_openClassID; }
    std::optional<QString> workspaceClassID() const { return m_workspaceClassID; }
    void setWorkspaceClassID(std::optional<QString> id) { m_workspaceClassID = std::move(id); }
    std::optional<AddRequest> addRequest() const { return m_addRequest; }
    void setAddRequest(std::optional<AddRequest> request);
    // The pending request's action when it is for this class (and clears it); none otherwise.
    std::optional<ClassMenuAction> takeAddRequest(const QString &projectId);

    QList<NativeClassLecture> lectures(const QString &projectId) const;
    bool canAddLectures(const QString &projectId) const;
    bool canReorder(const QString &projectId) const;

    // Stores a reply the class page obtained, unless its change key is the one held.
    void update(const NativeClassSeriesResponse &response, const QString &projectId);
    static QString key(const std::optional<NativeClassSeriesResponse> &response);
    // Drops these lectures from every other class / this lecture from every class.
    void moved(const QSet<QString> &sessionIds, const QString &projectId);
    void removed(const QString &sessionId);
    // Drops a deleted class's entry.
    void removeClass(const QString &projectId);
    void setExpanded(const QString &projectId, bool expanded);
    void forgetAccount();

    // Saved copies first, then (while the account holds a token) reads of the classes missing,
    // then the stale open ones.
    QCoro::Task<> prepare(QList<ProjectRowData> projects);
    // An account-change notice: marks every class stale and re-reads the open ones that are due;
    // nothing while the account holds no token.
    QCoro::Task<> refresh(QList<ProjectRowData> projects);
    // Moves a lecture to the place of another (drag and drop), at once and then at the server.
    // Stores nothing when the account changed meanwhile.
    QCoro::Task<> move(QString lectureId, QString targetId, ProjectRowData project);
    // Re-reads the classes among these that are marked stale; at most three reads a class.
    QCoro::Task<> readStale(QList<ProjectRowData> projects);

signals:
    void classesChanged();
    void openClassIDsChanged();
    void openClassIDChanged();
    void addRequestChanged();

private:
    static QList<ProjectRowData> classProjects(const QList<ProjectRowData> &projects);
    static QString ownerOf(const ProjectRowData &row);
    QCoro::Task<NativeClassSeriesResponse> read(const ProjectRowData &row);
    bool holdsToken() const;
    void store(const QString &projectId, const NativeClassSeriesResponse &response);
    void writeOpenClasses();

    Clock &m_clock;
    Defaults &m_defaults;
    Services m_services;
    QHash<QString, NativeClassSeriesResponse> m_classes;
    QSet<QString> m_openClassIDs;
    std::optional<QString> m_openClassID;
    QSet<QString> m_reading;
    QSet<QString> m_stale;
    QHash<QString, int> m_changeCount;
    std::optional<QString> m_workspaceClassID;
    QHash<QString, QDateTime> m_lastRead;
    bool m_catchUpPending = false;
    quint64 m_accountEpoch = 0;
    std::optional<AddRequest> m_addRequest;
    QPointer<AccountSession> m_account;
    QPointer<ClassesClient> m_client;
    QString m_accountUserId;
};
