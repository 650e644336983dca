#pragma once

#include "projects/ProjectScreenContext.h"

#include "backend/stores/SessionRowData.h"
#include "chat/DiscussionThreadModel.h"


#include <QtQml/qqmlregistration.h>

#include "backend/stores/NativeSessionStore.h"

// The thread of one project, posted to by its members. Besides the session thread's rules it
// reads the project's meetings (which can be mentioned) and whether the user may post, keeps
// the picked mentions across a switch of project, and opens the meeting a mention points at.
class ProjectDiscussionViewModel : public DiscussionThreadModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project screen makes it.")
    // The project: its id is the thread's id; the owner of its loaded content goes with every
    // request (empty when the project has none).
    Q_PROPERTY(QString projectId READ projectId WRITE setProjectId NOTIFY projectIdChanged)
    Q_PROPERTY(QString ownerUserId READ ownerUserId WRITE setOwnerUserId NOTIFY ownerUserIdChanged)
    // Made by the project screen from its context (see ProjectDetailViewModel::discussion()),
    // which also gives the session store a mentioned meeting is looked up in.
    // The meetings of the project that can be mentioned (NativeDiscussionMeeting values).
    Q_PROPERTY(QVariantList meetings READ meetingsVariant NOTIFY meetingsChanged)

public:
    // Takes the account and the stores from the project screen's context.
    ProjectScreenContext *context() const { return m_context; }
    void setContext(ProjectScreenContext *context);

    // Empty; the project screen sets the context and the project.
    explicit ProjectDiscussionViewModel(QObject *parent = nullptr);
    ProjectDiscussionViewModel(Dependencies deps, NativeSessionStore *sessions, QObject *parent = nullptr);

    QString projectId() const { return m_projectId; }
    void setProjectId(const QString &id);
    QString ownerUserId() const override { return m_ownerUserId; }
    void setOwnerUserId(const QString &ownerUserId);
    NativeSessionStore *sessionStore() const { return m_sessions; }
    void setSessionStore(NativeSessionStore *store);
    QList<NativeDiscussionMeeting> meetingList() const override { return m_meetings; }
    QVariantList meetingsVariant() const;
    QString surface() const override;

    // Opens the meeting (a session id) that a mention link points at: from the session store,
    // else after a forced reload of it, else the status line says it is not here yet.
    void openMeeting(const QString &meetingId) override;
    QCoro::Task<> openMeetingNow(QString meetingId);

signals:
    void projectIdChanged();
    void ownerUserIdChanged();
    void sessionStoreChanged();
    // The session of a followed meeting link, for the project screen to open.
    void openSession(const SessionRowData &row);

protected:
    void applyRead(const Read &read) override;
    void fillPendingMentions(NativeDiscussionMessage &message, const QString &text,
                             const QMap<QString, QString> &picked) const override;

private:
    void fillDefaults();

    QString m_projectId;
    QString m_ownerUserId;
    QPointer<NativeSessionStore> m_sessions;
    QList<NativeDiscussionMeeting> m_meetings;
    QPointer<ProjectScreenContext> m_context;
};
