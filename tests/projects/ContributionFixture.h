/*
 * Supplies the account, the project store and the JSON replies that the contributions tests run
 * on. World::start builds the settings, signs the account in, and then creates the store and
 * replaces its row source with a coroutine. That coroutine reads `myRole` and `extraMembers` when
 * the store reloads, so a test changes a role by setting the field and reloading. The task and
 * workspace helpers are separate: they build the body that a test's fake server returns.
 */
#pragma once

// What the contributions tests share: a signed-in account, a project store that holds one
// project with members of every kind, and workspace replies built from task objects.
#include "support/FakeAccount.h"

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

namespace contribution_fixture {

inline QJsonObject memberRow(const QString &name, const QString &email, const QString &role = "member",
                             const QString &status = "active", const QString &userId = {})
{
    return QJsonObject{{"id", "m-" + email},     {"project_id", "p1"}, {"user_id", "owner-1"},
                       {"name", name},           {"email", email},     {"role", role},
                       {"status", status},       {"member_user_id", userId}};
}

// A member task as the workspace reply lists it.
inline QJsonObject task(const QString &id, const QString &title, const QString &status, const QJsonObject &more = {})
{
    // The version is derived from the id: task "t1" has "v-t1", which a later write must send
    // back.
    QJsonObject t{{"id", id},          {"title", title},     {"status", status},           {"source", "member-manual"},
                  {"projectId", "p1"}, {"updatedAt", "v-" + id}, {"assignedMember", "Ann Lee"},
                  {"assignedEmail", "ann@example.com"}};
    // insert replaces a key that is already there, so `more` can override a default such as
    // assignedEmail as well as add fields.
    for (auto it = more.begin(); it != more.end(); ++it)
        t.insert(it.key(), it.value());
    return t;
}

inline QJsonObject workspace(const QJsonArray &tasks, const QString &zone = "UTC", int weekStartsOn = 1)
{
    return QJsonObject{{"tasks", tasks}, {"progress", QJsonObject{{"timeZone", zone}, {"weekStartsOn", weekStartsOn}}}};
}

// The signed-in user "me" (user-me, me@example.com) and project p1 owned by owner-1, where the
// user's own member row carries `myRole`.
struct World
{
    // Declared first and so destroyed last, after the store and the settings that keep files in
    // it.
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    // A Wednesday, in the week that starts on Monday 9 March.
    ManualClock clock{QDateTime::fromString("2026-03-11T12:00:00Z", Qt::ISODate)};
    FakeAccount account;
    std::unique_ptr<ProjectCloudStore> store;
    QString myRole = "admin";
    QList<QJsonObject> extraMembers;

    void start()
    {
        defaults = std::make_unique<Defaults>(dir.filePath("defaults.ini"));
        account.signIn("user-me", unsignedToken("user-me"), "me@example.com");
        store = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), dir.filePath("ListCache"));
        store->setAccount(&account);
        store->services().fallbackRows = nullptr;
        store->services().backendRows = [this](QString) -> QCoro::Task<ProjectRowsByTable> {
            ProjectRowsByTable rows;
            rows["tovrin_projects"].append(QJsonObject{{"id", "p1"}, {"name", "Launch"}, {"user_id", "owner-1"},
                                                       {"data", QJsonObject{{"projectType", "research"}}}});
            // The rows differ on purpose: "Viewer" and "Revoked" are capitalised, and the last
            // member has no e-mail.
            rows["tovrin_project_members"] = {memberRow("Me", "me@example.com", myRole, "active", "user-me"),
                                              memberRow("Ann Lee", "ann@example.com"),
                                              memberRow("Bo Park", "bo@example.com", "Viewer"),
                                              memberRow("Cy Gone", "cy@example.com", "member", "Revoked"),
                                              memberRow("No Mail", "", "member")};
            rows["tovrin_project_members"].append(extraMembers);
            co_return rows;
        };
    }
};

} // namespace contribution_fixture
