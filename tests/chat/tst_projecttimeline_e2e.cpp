// The project timeline tabs against the real local backend: the demo project's meetings and
// files are listed, a meeting added from the compact "Add meeting" button shows in the reloaded
// timeline and leaves the picker, a note is inserted and removed, and in a teammate's project a
// member may remove only what they added (the server refuses the rest).
#include "FakeAccount.h"
#include "TempFolders.h"
#include "backend/stores/NativeSessionStore.h"
#include "projects/ProjectFilesContentModel.h"
#include "LocalBackendFixture.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"
#include "support/WaitTask.h"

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
        // One of the user's own meetings (sessions shared with them are not theirs to add).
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
