#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "backend/AccountSession.h"
#include "backend/projects/ProjectAsksStore.h"
#include "backend/projects/ProjectCloudStore.h"
#include "backend/projects/ProjectsClient.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/NotificationCenter.h"

// What the project screen's tabs and sheets work with: the account and its project endpoints,
// the project and session stores, the asks store and the notices. The project screen's view
// model makes it from what it was built with; each child view model takes it as its one
// `context` instead of the stores one by one. Fixed once made.
class ProjectScreenContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The project screen's view model makes it.")
    // The viewer, for the views that show the account's own files (attachments).
    Q_PROPERTY(AccountSession *account READ account CONSTANT)

public:
    struct Parts
    {
        AccountSession *account = nullptr;
        // The application's project endpoints; none: a client over `account`.
        ProjectsClient *client = nullptr;
        ProjectCloudStore *projects = nullptr;
        NativeSessionStore *sessions = nullptr;
        ProjectAsksStore *asks = nullptr;
        NotificationCenter *notices = nullptr;
    };

    explicit ProjectScreenContext(Parts parts, QObject *parent = nullptr)
        : QObject(parent)
        , m_account(parts.account)
        , m_client(parts.client)
        , m_projects(parts.projects)
        , m_sessions(parts.sessions)
        , m_asks(parts.asks)
        , m_notices(parts.notices)
    {
    }

    AccountSession *account() const { return m_account; }
    // The project endpoints for the screen's account.
    ProjectsClient client() const { return m_client ? *m_client : ProjectsClient(m_account); }
    ProjectCloudStore *projects() const { return m_projects; }
    NativeSessionStore *sessions() const { return m_sessions; }
    ProjectAsksStore *asks() const { return m_asks; }
    NotificationCenter *notices() const { return m_notices; }

private:
    QPointer<AccountSession> m_account;
    ProjectsClient *m_client = nullptr;
    QPointer<ProjectCloudStore> m_projects;
    QPointer<NativeSessionStore> m_sessions;
    QPointer<ProjectAsksStore> m_asks;
    QPointer<NotificationCenter> m_notices;
};
