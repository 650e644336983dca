/*
 * Builds project rows with fixed data, shows the project detail screen for such a row and reads
 * back what the window displays. A test class derives from the fixture, calls setUpCase once, then
 * for each test signs in if needed, shows a row and reads the window, and ends with tearDown;
 * tearDownCase closes the run. The view model is made anew for each shown row and reaches QML as a
 * plain pointer, together with the navigator, so the window has to let go of them before they are
 * reset. The account is also the application's shared one between setUpCase and tearDownCase.
 */
#pragma once

// What the project screen tests and the class page tests share: a signed-in account, the
// navigator, the project screen made from a row, and ways to read what the window shows.

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "TempFolders.h"
#include "backend/api/NativeResponseCache.h"
#include "chat/SessionAskViewModel.h"
#include "backend/classes/ClassesClient.h"
#include "classes/ClassSeriesWorkspaceModel.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLecturePanelTab.h"
#include "backend/classes/NativeClassSeries.h"
#include "app/AppServices.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/TovrinClick.h"
#include "WaitTask.h"
#include "design/NotificationCenter.h"
#include "design/TranscriptTime.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "projects/ProjectDetailViewModel.h"
#include "projects/ProjectInfoSheetModel.h"
#include "projects/ProjectMembersViewModel.h"
#include "projects/ProjectScreens.h"
#include "services/RecentActivityStore.h"

#include <QAccessible>
#include <QScopeGuard>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

ProjectCloudMember member(const QString &id, const QString &name, const QString &email, const QString &role,
                          const QString &status = "active")
{
    ProjectCloudMember m;
    m.id = id;
    m.name = name;
    m.email = email;
    m.role = role;
    m.status = status;
    return m;
}

// The admin argument picks one of three rows: unset gives a row without a cloud copy, true makes
// the viewer the owner, and false makes the viewer a plain member of a project owned by "owner-9".
// The extra members follow the three fixed ones, so extraMembers = 2 gives five.
ProjectRowData project(const QString &type, std::optional<bool> admin, int extraMembers = 0)
{
    ProjectRowData row;
    row.id = "p1";
    row.title = type == "class_series" ? "Cell Biology" : "Q2 Launch";
    row.icon = "rocket";
    row.projectType = type;
    if (admin) {
        ProjectCloudSnapshot s;
        s.id = "p1";
        // "me-id" has to match the user id that signIn() uses, or the viewer would not be the
        // owner.
        s.ownerUserId = *admin ? "me-id" : "owner-9";
        s.viewerIsAdmin = *admin;
        s.updatedAt = "2025-03-04T14:05:00Z";
        s.contentLanguage = "de";
        s.members = {member("m0", "You", "me@example.com", *admin ? "owner" : "member"),
                     member("m1", "Priya Natarajan", "priya@example.com", "admin"),
                     member("m2", "Leo Hartmann", "leo@example.com", "member", "invited")};
        // Ids count from 0 and names from 1: the first extra member is "x0", "Student 1".
        for (int i = 0; i < extraMembers; ++i)
            s.members.append(member(QString("x%1").arg(i), QString("Student %1").arg(i + 1),
                                    QString("student%1@example.com").arg(i + 1), "member"));
        ProjectCloudFile file;
        file.id = "f1";
        file.name = "Brief.pdf";
        s.files = {file};
        ProjectCloudTask open;
        open.id = "t1";
        open.status = "open";
        s.tasks = {open};
        row.cloud = s;
    }
    return row;
}

} // namespace

// Members are destroyed in reverse order: the screens first, then the model, then the navigator
// and the account that the model points to.
class ProjectScreensFixture
{
protected:

    FakeAccount account;
    Navigator navigator;
    std::unique_ptr<ProjectDetailViewModel> model;
    ScreenHarness screens{QStringLiteral("app")};

    bool show(const ProjectRowData &row, const QString &tab = {},
              std::function<void(ProjectDetailViewModel::Dependencies &)> more = {})
    {
        ProjectDetailViewModel::Dependencies deps;
        deps.account = &account;
        deps.navigator = &navigator;
        deps.readDate = &RecentActivityStore::parseDate;
        // Runs after the fixture's own dependencies are set, so a test can add to them or replace
        // them.
        if (more)
            more(deps);
        model = std::make_unique<ProjectDetailViewModel>(deps, row, tab);
        return screens.load(QStringLiteral("Tovrin.Projects"), QStringLiteral("ProjectDetailView"),
                            {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(&navigator)},
                             {QStringLiteral("screens"), QVariant::fromValue<QObject *>(AppServices::shared().projectScreens())},
                             {QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get())}},
                            {1320, 820});
    }
    // Whether an item of the window (popups included) shows exactly this text.
    bool hasText(const QString &text) const
    {
        // A depth-first search that stops at the first match. It is a std::function because the
        // lambda has to call itself for the children.
        std::function<bool(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item)
                return false;
            // The whole text must match, so "Save" does not find "Save all". Ask for non-empty
            // text: an item without a text property reads as an empty string.
            if (item->isVisible() && item->property("text").toString() == text)
                return true;
            for (QQuickItem *child : item->childItems())
                if (walk(child))
                    return true;
            return false;
        };
        return walk(screens.window()->contentItem());
    }
    QString textOf(const QString &name) const
    {
        QQuickItem *item = screens.find(name);
        // The marker keeps a missing item apart from one whose text is empty.
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    static QString accessibleName(QQuickItem *item)
    {
        QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        return face ? face->text(QAccessible::Name) : QStringLiteral("<none>");
    }
    // An item that cannot be found counts as not enabled, so a false result alone does not prove
    // that it is there.
    bool isEnabled(const QString &name) const
    {
        QQuickItem *item = screens.find(name);
        return item && item->isEnabled();
    }
    // The saved copy of class p1 with two lectures, which the class page shows first.
    static void saveTwoLectureClass()
    {
        const QByteArray reply = R"({"workspace": {"revision": 3, "lectures": {}},
            "permissions": {"canEdit": true, "canManage": true},
            "sessions": [{"id": "lec-1", "title": "Membranes", "date": "2025-03-01T09:00:00Z"},
                         {"id": "lec-2", "title": "Mitosis", "date": "2025-03-08T09:00:00Z"}]})";
        // The key joins class and user, so "p1" and "me-id" have to be the ids from project() and
        // signIn(); with others the page would not find this copy.
        NativeResponseCache::write(reply, NativeClassSeriesAPI::cacheKey(QStringLiteral("p1"), QStringLiteral("me-id")));
    }
    // A component of the screen shown alone, filling a window of its own size.
    bool showAlone(const QString &type, const QVariantMap &properties, QSize size)
    {
        return screens.load(QStringLiteral("Tovrin.Projects"), type, properties, size);
    }

    void setUpCase()
    {
        // Has to come before the first screen loads, since Qt Quick Controls takes its style at
        // that point.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // The "Updated" row is written in the user's zone.
        qputenv("TZ", "UTC");
        AppServices::shared().setAccount(&account);
        // An empty function in the player's place, so clicks during the tests do nothing.
        TovrinClick::setPlayer([] {});
    }
    void tearDownCase()
    {
        // The shared services hold a plain pointer to this fixture's account, which must be taken
        // out before the fixture goes.
        AppServices::shared().setAccount(nullptr);
        TovrinClick::setPlayer({});
    }
    void signIn() { account.signIn(QStringLiteral("me-id"), QStringLiteral("token-1"), QStringLiteral("me@example.com")); }
    // False when showing the screen warned (the warnings are listed above).
    bool tearDown()
    {
        // The window goes first, because its items are bound to the model and the navigator. The
        // result is kept in a variable so that the rest is reset even after a warning.
        const bool clean = screens.reset();
        model.reset();
        navigator.reset();
        return clean;
    }
};
