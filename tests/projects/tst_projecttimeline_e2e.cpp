// The project timeline tabs against the real local backend: the demo project's meetings and
// files are listed, a meeting added from the compact "Add meeting" button shows in the reloaded
// timeline and leaves the picker, a note is inserted and removed, and in a teammate's project a
// member may remove only what they added (the server refuses the rest). A meeting someone shared
// with the user is offered, picked and added like the user's own.
#include "FakeAccount.h"
#include "TempFolders.h"
#include "backend/stores/NativeSessionStore.h"
#include "projects/ProjectFilesContentModel.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/WaitTask.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;
using Model = ProjectFilesContentModel;
using Filter = ProjectFilesContentModel::ProjectLibraryFilter;

class TestProjectTimelineEndToEnd : public QObject
{
    Q_OBJECT
    LocalBackendFixture backend{LocalBackendOptions().database()};
    FakeAccount demo;
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ProjectCloudStore> projects;
    std::unique_ptr<NativeSessionStore> sessions;

    std::unique_ptr<Model> tab(const QString &projectName, Filter filter)
    {
        waitTask(projects->reload(demo.accessToken, demo.email, true));
        ProjectRowData row;
        for (const ProjectRowData &p : projects->projects())
            if (p.title == projectName)
                row = p;
        if (row.id.isEmpty())
            return nullptr;
        Model::Dependencies d;
        d.account = &demo;
        d.projects = projects.get();
        d.sessions = sessions.get();
        d.services.later = [](int, std::function<void()> action) { action(); };
        auto model = std::make_unique<Model>(std::move(d), row, filter);
        waitTask(model->startAsync());
        return model;
    }

    static QStringList titles(const Model &model)
    {
        QStringList out;
        for (const ProjectTimelineEntry &e : model.entries())
            out << e.item.title;
        return out;
    }
    static std::optional<ProjectCloudTimelineItem> entry(const Model &model, const QString &title)
    {
        for (const ProjectTimelineEntry &e : model.entries())
            if (e.item.title == title)
                return e.item;
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(backend.start());
        backend.signIn(demo);
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        projects = std::make_unique<ProjectCloudStore>(&Clock::shared(), defaults.get(), folders->path("ListCache"));
        projects->setAccount(&demo);
        sessions.reset(NativeSessionStore::forApplication(Clock::shared(), *defaults, folders->path("ListCache")));
        sessions->setAccount(&demo);
    }

    void demoTimeline()
    {
        auto meetings = tab("Product launch", Filter::Meetings);
        QVERIFY(meetings);
        QVERIFY(titles(*meetings).contains("Launch kick-off"));
        QVERIFY(titles(*meetings).contains("Press plan with Priya"));
        auto files = tab("Product launch", Filter::Files);
        QCOMPARE(titles(*files), (QStringList{"Launch brief.pdf", "Launch whiteboard.jpg"}));
        // The whiteboard is a stored image fetched from the project image address.
        const QString path = files->entries().at(1).imagePath;
        QVERIFY(path.contains("/project-files/"));
    }

    void addMeetingFromTheHeaderButton()
    {
        auto compact = tab("Product launch", Filter::Meetings);
        QVERIFY(compact);
        QTRY_VERIFY(!sessions->sessions().isEmpty());
        // One of the user's own meetings.
        std::optional<NativeSessionRecord> own;
        for (const NativeSessionRecord &r : compact->meetingsToAdd())
            if (!own && !r.sharedWithMe)
                own = r;
        QVERIFY(own);
        const NativeSessionRecord chosen = *own;
        compact->pressAddButton();
        compact->toggleMeeting(chosen.id);
        waitTask(compact->addSelectedMeetings());
        QCOMPARE(compact->timelineMessage(), u"Meeting added to project."_s);
        QVERIFY(!compact->showMeetingPicker());
        // The reloaded timeline lists it first, and the picker no longer offers it.
        const QString title = chosen.title.isEmpty() ? u"Untitled meeting"_s : chosen.title;
        QCOMPARE(compact->entries().value(0).item.title, title);
        for (const NativeSessionRecord &r : compact->meetingsToAdd())
            QVERIFY(r.id != chosen.id);

        // Taken out again: both stores reload and it is gone from the tab.
        waitTask(compact->removeTimelineItem(compact->entries().at(0).item));
        QCOMPARE(compact->timelineMessage(), u"Meeting removed from project."_s);
        QVERIFY(compact->entries().value(0).item.title != title || compact->entries().value(0).item.sessionId != chosen.id);
    }

    // Another account shares a meeting with the user: the picker offers it among the user's own,
    // and once ticked and added the project's timeline lists it, also after the project reloads.
    void addASharedMeeting()
    {
        const LocalBackendUser rowan = backend.signUp(u"rowan@example.com"_s);
        QVERIFY(rowan.isValid());
        const QList<QPair<QByteArray, QByteArray>> asRowan{{"apikey", backend.anonKey.toUtf8()},
                                                          {"Authorization", "Bearer " + rowan.accessToken.toUtf8()}};
        const auto body = [](const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); };
        const QString sharedId = u"rowan-board-review"_s;
        const QString sharedTitle = u"Board review with Rowan"_s;
        QCOMPARE(backend.request("POST", u"/rest/v1/tovrin_sessions"_s,
                                 body({{"id", sharedId}, {"title", sharedTitle},
                                       {"data", QJsonObject{{"id", sharedId}, {"title", sharedTitle},
                                                            {"createdAt", u"2026-01-05T10:00:00Z"_s}}}}),
                                 asRowan).status,
                 201);
        QCOMPARE(backend.request("POST", u"/api/session-share"_s, body({{"sessionId", sharedId}, {"email", demo.email}}),
                                 asRowan).status,
                 200);

        auto compact = tab("Product launch", Filter::Meetings);
        QVERIFY(compact);
        compact->pressAddButton();
        QVERIFY(compact->showMeetingPicker());
        // The picker's refresh reads the sessions shared since.
        waitTask(compact->loadMeetings(true));
        const auto offered = [&compact, &sharedId] {
            for (const ProjectPickerMeeting &row : compact->picker()->meetings())
                if (row.id == sharedId)
                    return std::optional<ProjectPickerMeeting>(row);
            return std::optional<ProjectPickerMeeting>();
        };
        QVERIFY(offered());
        QCOMPARE(offered()->title, sharedTitle);
        compact->toggleMeeting(sharedId);
        QVERIFY(offered()->ticked);
        QCOMPARE(compact->selectionCount(), 1);
        waitTask(compact->addSelectedMeetings());
        QCOMPARE(compact->timelineMessage(), u"Meeting added to project."_s);
        QVERIFY(!compact->showMeetingPicker());
        QVERIFY(!offered());
        const auto listed = [&sharedId](const Model &model) {
            for (const ProjectTimelineEntry &e : model.entries())
                if (e.item.sessionId == sharedId)
                    return std::optional<ProjectCloudTimelineItem>(e.item);
            return std::optional<ProjectCloudTimelineItem>();
        };
        QVERIFY(listed(*compact));
        QCOMPARE(listed(*compact)->title, sharedTitle);
        QVERIFY(Model::isMeetingRow(*listed(*compact)));

        // A fresh project screen reads it from the server, and it is not offered again.
        auto again = tab("Product launch", Filter::Meetings);
        QVERIFY(again && listed(*again));
        for (const NativeSessionRecord &r : again->meetingsToAdd())
            QVERIFY(r.id != sharedId);
        // The user added it, so the user may take it out again.
        QVERIFY(again->canRemove(*listed(*again)));
        waitTask(again->removeTimelineItem(*listed(*again)));
        QCOMPARE(again->timelineMessage(), u"Meeting removed from project."_s);
        QVERIFY(!listed(*again));
    }

    void noteInsertedAndRemoved()
    {
        auto all = tab("Product launch", Filter::All);
        const int before = int(all->entries().size());
        all->openInsertOptions(2);
        all->chooseAddNote();
        all->setTextDraft("  Beta review moves to Thursday.  ");
        waitTask(all->saveTextInsert());
        QCOMPARE(all->timelineMessage(), u"Project timeline updated."_s);
        QCOMPARE(all->entries().size(), before + 1);
        const ProjectCloudTimelineItem note = all->entries().at(2).item;
        QCOMPARE(note.title, u"Beta review moves to Thursday."_s);
        QCOMPARE(note.sourceType, u"note"_s);
        QVERIFY(all->canRemove(note));
        waitTask(all->removeTimelineItem(note));
        QCOMPARE(all->timelineMessage(), u"Removed from the timeline."_s);
        QCOMPARE(all->entries().size(), before);
    }

    // In Priya's project the demo account is a member: its own note may go, Priya's file not.
    void memberRemovesOnlyTheirOwn()
    {
        auto all = tab("Field interviews", Filter::All);
        QVERIFY(all);
        const auto guide = entry(*all, "Interview guide.pdf");
        const auto note = entry(*all, "Ask about Friday exports");
        QVERIFY(guide && note);
        QVERIFY(!all->canRemove(*guide));
        QVERIFY(all->canRemove(*note));
        // Sent anyway, the server says no and nothing changes.
        waitTask(all->removeTimelineItem(*guide));
        QCOMPARE(all->timelineMessage(),
                 u"Only the project's admins or the person who added it can remove this file."_s);
        QVERIFY(entry(*all, "Interview guide.pdf"));
        waitTask(all->removeTimelineItem(*note));
        QCOMPARE(all->timelineMessage(), u"Removed from the timeline."_s);
        QVERIFY(!entry(*all, "Ask about Friday exports"));
    }
};

QTEST_MAIN(TestProjectTimelineEndToEnd)
#include "tst_projecttimeline_e2e.moc"
