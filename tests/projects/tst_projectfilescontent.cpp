// The project timeline tabs' rules and flows: which entries each mode lists, who may remove an
// entry, image paths, the meetings offered and the picker's search; removals, meeting, file,
// photo, note and decision inserts over scripted writes (busy drops, reload order, partial
// failures, photo names, insert positions, files read while another change saves), opening a
// timeline meeting, and a write that finishes after its tab is gone.
#include "FakeAccount.h"
#include "support/Gate.h"
#include "TempFolders.h"
#include "support/WaitTask.h"

#include "backend/NativeCaptureError.h"
#include "backend/stores/NativeSessionStore.h"
#include "chat/ChatAttachmentReader.h"
#include "projects/ProjectFilesContentModel.h"
#include "projects/ProjectTimelineFileImport.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectCloudStore.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

// removalRights_data and removalRefusals_data pass whole timeline items through QTest columns,
// which hold their values by metatype. The declaration has to stand outside any namespace and
// ahead of those uses.
Q_DECLARE_METATYPE(ProjectCloudTimelineItem)

using namespace Qt::StringLiterals;
using Model = ProjectFilesContentModel;
using Filter = ProjectFilesContentModel::ProjectLibraryFilter;

namespace {

// The trailing arguments are easy to shift by one: after the session id come badge, contributor,
// item id and file id. item("N", "note", {}, {}, {}, "n1") therefore sets itemId, not fileId.
// Values are stored as given, blanks included, so a test can pass " s1 " or "   " to check the
// model's own trimming.
ProjectCloudTimelineItem item(const QString &title, const QString &sourceType, const QString &sessionId = {},
                              const QString &badge = {}, const QString &contributor = {}, const QString &itemId = {},
                              const QString &fileId = {})
{
    ProjectCloudTimelineItem i;
    i.badge = badge;
    i.title = title;
    i.sourceType = sourceType;
    i.sessionId = sessionId;
    i.contributorUserId = contributor;
    i.itemId = itemId;
    i.fileId = fileId;
    return i;
}

// The snapshot's owner is "owner" while the signed-in account is "me", so a right found in these
// rows can't come from owning the project; it has to come from the admin flag or from a
// contributor id. Tests that need files or sessions in the snapshot add them to row.cloud before
// they build the model.
ProjectRowData projectWith(QList<ProjectCloudTimelineItem> timeline, bool admin = false)
{
    ProjectRowData row;
    row.id = "p1";
    row.title = "Launch";
    ProjectCloudSnapshot s;
    s.id = "p1";
    s.ownerUserId = "owner";
    s.name = "Launch";
    s.fileTimelineData = std::move(timeline);
    s.viewerIsAdmin = admin;
    row.cloud = s;
    return row;
}

// Each made later is a day older, so the store's newest-first order is the order made.
NativeSessionRecord session(const QString &id, const QString &title, bool lecture = false)
{
    // The counter runs on across tests and is not reset by init(), so the dates differ with what
    // ran before, and just the relative order may be relied on. The first session made is dated 1
    // March 2026, the second 28 February.
    static int made = 0;
    NativeSessionRecord r;
    r.id = id;
    r.title = title;
    r.createdAt = QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc()).addDays(-(made++)).toString(Qt::ISODate);
    r.capturePurpose = lecture ? std::optional(NativeCapturePurpose::Lecture) : std::nullopt;
    return r;
}

// Keeps the order, so a comparison checks the sequence of the rows as well as which ones are
// listed.
QStringList titles(const QList<ProjectCloudTimelineItem> &items)
{
    QStringList out;
    for (const ProjectCloudTimelineItem &i : items)
        out << i.title;
    return out;
}

} // namespace

// Runs the real model on the real project and session stores, with the stores' loaders and the
// model's services replaced by scripted ones. A test sets what the server would return (rows,
// serverSessions), calls open(), drives the model and then compares log with the calls it expects,
// in order. Gates hold a step open so that a test can act in the middle of it, and writeFailure
// makes a write fail. init() resets all of this, so tests share nothing through these fields.
class TestProjectFilesContent : public QObject
{
    Q_OBJECT

    ManualClock clock{QDateTime::fromString("2026-03-05T16:00:00Z", Qt::ISODate)};
    // The stores are built on raw pointers to the account and the defaults, and their caches lie
    // in these folders. Members are destroyed in reverse order, so when the fixture ends the
    // stores go before the things they point to; keep the declaration order.
    std::unique_ptr<TempFolders> folders;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<FakeAccount> account;
    std::unique_ptr<ProjectCloudStore> projects;
    std::unique_ptr<NativeSessionStore> sessions;
    // The backend tables by name, as the project store will read them. A change here shows in the
    // store after its next reload.
    ProjectRowsByTable rows;
    // What the session loader returns. The session store keeps its own list, so a test that
    // changes this must reload the store, unless the missing reload is the point, as in
    // openMeetings.
    QList<NativeSessionRecord> serverSessions;
    // Every write and reload, in order ("insertMeetings:0:s1,s2", "projects", "sessions", ...).
    QStringList log;
    // One inner list per insertFiles call, recorded as the call starts. It lets a test look at the
    // attachments themselves, where log has just their names.
    QList<QList<ChatAttachment>> insertedFiles;
    // Read after writeGate has opened, so a test may set it while a write is already waiting. It
    // covers the insert and remove services; image storing fails through unsavableImages instead.
    std::optional<QString> writeFailure;
    QSet<QString> unsavableImages;
    // Points to a gate that lives on a test's stack. A write looks at it once, when it starts:
    // setting it back to null lets later writes through but does not release one that is already
    // waiting, which needs open().
    TestGate *writeGate = nullptr;
    TestGate *tokenGate = nullptr; // holds the token step before a write
    // Times rather than delays: with the clock at 16:00:00, a delay of 400 ms is recorded as
    // 16:00:00.400.
    QList<QDateTime> laterCalls;

    // A project row of the tables read, with its timeline and files.
    void serve(const QJsonArray &timeline, const QList<QJsonObject> &files = {}, const QString &owner = "me")
    {
        // Clears all tables, not just the two filled below. Rows for another table, such as
        // tovrin_sessions in pickerOffers, have to be added after this call or they are lost.
        rows.clear();
        rows["tovrin_projects"] = {QJsonObject{
            {"id", "p1"}, {"user_id", owner}, {"name", "Launch"},
            {"data", QJsonObject{{"display", QJsonObject{{"timeline", timeline}}}}}}};
        rows["tovrin_project_files"] = files;
    }

    // Each call builds a fresh set, but all sets write to the same log and obey the same gates and
    // failure settings, so a second model in a test is recorded along with the first.
    Model::Dependencies deps()
    {
        Model::Dependencies d;
        d.account = account.get();
        d.projects = projects.get();
        d.sessions = sessions.get();
        d.clock = &clock;
        // Runs before a write and finishes at once unless tokenGate is set. Holding it stops a
        // change before its write is logged, whereas writeGate stops it just after.
        d.bootstrap = [this]() -> QCoro::Task<> {
            if (tokenGate)
                co_await tokenGate->wait();
        };
        Model::Services &s = d.services;
        // The entry is logged before the gate and before the failure, so log shows writes that
        // were started, including those that then fail. A test proves that nothing was sent by
        // finding no entry, not by the error sentence.
        auto write = [this](QString entry) -> QCoro::Task<> {
            log << entry;
            if (writeGate)
                co_await writeGate->wait();
            if (writeFailure)
                throw NativeAccountError::server(*writeFailure);
        };
        // The ids are joined in the order the model hands them over, so an entry such as
        // "insertMeetings:0:s1,s3" checks the position, the choice and the order at once.
        s.insertMeetings = [this, write](const ProjectsClient &, ProjectRowData, QList<NativeSessionRecord> chosen, int index) {
            QStringList ids;
            for (const NativeSessionRecord &r : chosen)
                ids << r.id;
            return write(u"insertMeetings:%1:%2"_s.arg(index).arg(ids.join(',')));
        };
        s.insertFiles = [this, write](const ProjectsClient &, ProjectRowData, QList<ChatAttachment> files, int index) {
            insertedFiles << files;
            QStringList names;
            for (const ChatAttachment &f : files)
                names << f.name;
            return write(u"insertFiles:%1:%2"_s.arg(index).arg(names.join(',')));
        };
        s.insertText = [write](const ProjectsClient &, ProjectRowData, QString kind, int index, QString text) {
            return write(u"insertText:%1:%2:%3"_s.arg(kind).arg(index).arg(text));
        };
        // Logs the id exactly as it arrives. An item with session id " s1 " that ends up as
        // "removeMeeting:s1" was therefore trimmed by the model, not here.
        s.removeMeeting = [write](const ProjectsClient &, ProjectRowData, QString id) { return write("removeMeeting:" + id); };
        // A missing file id leaves an empty field between the colons: "removeFile::Brief.pdf".
        s.removeFile = [write](const ProjectsClient &, ProjectRowData, QString fileId, QString name) {
            return write(u"removeFile:%1:%2"_s.arg(fileId, name));
        };
        s.removeTextItem = [write](const ProjectsClient &, ProjectRowData, QString itemId) { return write("removeText:" + itemId); };
        // A file named "*.bad" is refused with the reader's sentence; "*.png" is a picture.
        s.readFile = [this](const ProjectsClient &, QUrl file, double side) -> QCoro::Task<ChatAttachment> {
            const QString name = file.fileName();
            log << "read:" + name;
            if (name.endsWith(".bad"))
                throw ChatAttachmentReader::Refused(name + " could not be read as an image.");
            ChatAttachment a;
            a.id = QUuid::createUuid();
            a.name = name;
            a.kind = name.endsWith(".png") ? "image/jpeg" : "pdf";
            if (name.endsWith(".png"))
                a.imageDataURL = "data:image/jpeg;base64,AAAA";
            // The side limit the model asks for can't be seen from the outside, so it is carried
            // in the excerpt, where fileImport compares it with "side 2048".
            a.textExcerpt = u"side %1"_s.arg(side);
            co_return a;
        };
        // A photo named "missing*" has no data; any other gives its name as bytes.
        s.photoData = [](QUrl photo) -> QCoro::Task<std::optional<QByteArray>> {
            if (photo.fileName().startsWith("missing"))
                co_return std::nullopt;
            co_return photo.fileName().toUtf8();
        };
        // Ignores the bytes and the size and keeps the name it was handed. That name then appears
        // in the "store:" entries, which is how photoNames sees what the import called each photo.
        s.imageAttachment = [](QByteArray, QString name, double) -> QCoro::Task<std::optional<ChatAttachment>> {
            ChatAttachment a;
            a.name = name;
            a.kind = "image/jpeg";
            a.imageDataURL = "data:image/jpeg;base64,AAAA";
            co_return a;
        };
        // Logs before it decides, so an image that fails still leaves a "store:" entry. On success
        // the inline data is swapped for a storage path; imagesStoredFirst checks both halves of
        // that swap on what reaches insertFiles.
        s.saveProjectImage = [this](const ProjectsClient &, ChatAttachment file, ProjectRowData) -> QCoro::Task<ChatAttachment> {
            log << "store:" + file.name;
            if (unsavableImages.contains(file.name))
                throw NativeAccountError::server(file.name + " could not be saved.");
            file.imageDataURL.reset();
            file.storagePath = "stored/" + file.name;
            co_return file;
        };
        // The callback is never called, so no file dialog result arrives by this way. Tests hand
        // their URLs straight to the model's fileImport().
        s.chooseFiles = [](QStringList, QString, QString, std::function<void(QList<QUrl>)>) {};
        // The add menu's hand-over runs at once; the delay asked for is recorded.
        s.later = [this](int ms, std::function<void()> action) {
            laterCalls << clock.now().addMSecs(ms);
            action();
        };
        return d;
    }

    // Loads the project store from rows first, so call serve() before this. The log is cleared
    // after the load, which also drops entries from session reloads done earlier in the test; what
    // it holds afterwards was caused by the test's own steps. Sessions are not loaded here: a test
    // that needs them reloads that store itself.
    std::unique_ptr<Model> open(Filter filter = Filter::Meetings)
    {
        waitTask(projects->reload(account->accessToken, account->email, true));
        log.clear();
        return std::make_unique<Model>(deps(), projects->projects().value(0), filter);
    }

private slots:
    // QTest calls this before each test function and again before each data row. The folders come
    // first because the defaults file and both caches take their paths from them, and fresh
    // folders keep one test's cached lists from showing up in the next.
    void init()
    {
        folders = std::make_unique<TempFolders>();
        defaults = std::make_unique<Defaults>(folders->path("defaults.ini"));
        account = std::make_unique<FakeAccount>();
        account->id = "me";
        account->email = "me@example.com";
        account->accessToken = unsignedToken("me");
        projects = std::make_unique<ProjectCloudStore>(&clock, defaults.get(), folders->path("ListCache"));
        projects->setAccount(account.get());
        projects->services().backendRows = [this](QString) -> QCoro::Task<ProjectRowsByTable> {
            log << "projects";
            ProjectRowsByTable served = rows; // a copy: the rows are served again
            co_return served;
        };
        // Leaves backendRows above as the one row source set by these tests, so a "projects" entry
        // in log stands for one read of the tables.
        projects->services().fallbackRows = nullptr;
        sessions = std::make_unique<NativeSessionStore>(clock, *defaults, folders->path("ListCache"));
        sessions->setAccount(account.get());
        NativeSessionStore::Services ss;
        ss.loadSessions = [this](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            log << "sessions";
            QList<NativeSessionRecord> served = serverSessions;
            co_return served;
        };
        sessions->setServices(ss);
        serverSessions.clear();
        log.clear();
        insertedFiles.clear();
        writeFailure.reset();
        unsavableImages.clear();
        writeGate = nullptr;
        tokenGate = nullptr;
        laterCalls.clear();
        // The starting point for a test that serves nothing itself: one project, "p1", owned by
        // the signed-in user, with an empty timeline.
        serve(QJsonArray{});
    }

    // ---- Reads ----------------------------------------------------------------------------------

    void filters_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << int(Filter::All)
                             << QStringList{"Sync", "Blank id", "Blank note", "Caps meeting", "Upper file", "Upload",
                                            "Badge only", "Lower badge", "Note"};
        // A row counts as a meeting by its session id alone ("Sync" has no source type) or by its
        // source type alone, in any case and even with a blank id. "Upload" has the badge "M" but
        // names another source type, and is not listed.
        QTest::newRow("meetings") << int(Filter::Meetings) << QStringList{"Sync", "Blank id", "Caps meeting"};
        // Here "FILE" matches without regard to case, while the badge has to be a capital "F" and
        // counts where the source type is empty. "Upload", a file_upload row, is listed under All
        // and not here.
        QTest::newRow("files") << int(Filter::Files) << QStringList{"Upper file", "Badge only"};
    }
    void filters()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, expected);
        const ProjectRowData project = projectWith({
            item("Sync", "", "s1"),
            item("Blank id", "meeting", "   "),
            item("Blank note", "note", "  "),
            item("Caps meeting", "MEETING"),
            item("Upper file", "FILE"),
            item("Upload", "file_upload", {}, "M"),
            item("Badge only", "", {}, "F"),
            item("Lower badge", "", {}, "f"),
            item("Note", "note", {}, "N"),
        });
        // No store holds the project yet: the row the tab was given is shown.
        Model model(Model::Dependencies{account.get(), nullptr, nullptr, {}, &clock, {}}, project, Filter(filter));
        QCOMPARE(titles(model.timelineRows()), expected);
        // The entries have to follow the same filter as the rows; a count that differs would mean
        // the two lists have drifted apart.
        QCOMPARE(model.entries().size(), expected.size());
    }

    // Without a stored timeline the snapshot's files, sessions and meetings are listed; without a
    // snapshot nothing.
    void timelineFallbacks()
    {
        ProjectRowData project = projectWith({});
        // The timeline is empty but the snapshot has a file, so the tab builds its row from that
        // file and takes the title from the file's name.
        project.cloud->files = {ProjectCloudFile{"f1", "Brief.pdf", "pdf", "", "", ""}};
        Model files(Model::Dependencies{account.get(), nullptr, nullptr, {}, &clock, {}}, project, Filter::Files);
        QCOMPARE(titles(files.timelineRows()), QStringList{"Brief.pdf"});
        project.cloud.reset();
        Model none(Model::Dependencies{account.get(), nullptr, nullptr, {}, &clock, {}}, project, Filter::All);
        QVERIFY(none.timelineRows().isEmpty());
        QCOMPARE(none.emptyText(), u"Nothing here yet"_s);
        QCOMPARE(none.addButtonTitle(), u"Add to project"_s);
    }

    void removalRights_data()
    {
        QTest::addColumn<ProjectCloudTimelineItem>("row");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<bool>("expected");
        // Contributor " me " still equals the account id "me", so blanks around the id are dropped
        // before the comparison.
        QTest::newRow("own meeting") << item("M", "meeting", "s1", "M", " me ") << false << true << true;
        QTest::newRow("other's meeting") << item("M", "meeting", "s1", "M", "you") << false << true << false;
        // The row names no contributor. The right comes from the snapshot, where the session
        // "s-mine" was contributed by "me".
        QTest::newRow("meeting by session lookup") << item("M", "meeting", "s-mine") << false << true << true;
        QTest::newRow("file by name lookup") << item("Brief.pdf", "file", {}, "F") << false << true << true;
        // The file id matches nothing in the snapshot, yet the title "Brief.pdf" does, and that
        // file was contributed by "me". The next row has the same unknown id with an unknown title
        // and is refused.
        QTest::newRow("file by name, other id") << item("Brief.pdf", "file", {}, "F", {}, {}, "f-other") << false << true << true;
        QTest::newRow("other's file") << item("Deck.pdf", "file", {}, "F", {}, {}, "f-other") << false << true << false;
        QTest::newRow("uploaded kind") << item("Brief.pdf", "file_upload") << false << true << true;
        // Admin rights do not help when the row's kind is not recognised. Unlike the filters,
        // removal compares the source type with regard to case, and it takes no hint from the
        // badge, as the badge-only row shows.
        QTest::newRow("FILE is no file kind") << item("Brief.pdf", "FILE", {}, "F") << true << true << false;
        QTest::newRow("badge-only file") << item("Brief.pdf", "", {}, "F") << true << true << false;
        QTest::newRow("admin removes a note") << item("N", "note", {}, "N", "you", "n1") << true << true << true;
        QTest::newRow("Note is no note") << item("N", "Note", {}, "N", "me", "n1") << true << true << false;
        QTest::newRow("memory row") << item("Memory", "", {}, "M") << true << true << false;
        // Without a snapshot there is neither an admin flag nor a contributor list to check, and
        // the removal is offered even though the item names "you" as contributor.
        QTest::newRow("no snapshot") << item("D", "decision", {}, "D", "you") << false << false << true;
    }
    void removalRights()
    {
        QFETCH(ProjectCloudTimelineItem, row);
        QFETCH(bool, admin);
        QFETCH(bool, snapshot);
        QFETCH(bool, expected);
        ProjectRowData project = projectWith({row}, admin);
        ProjectCloudTimelineItem mine;
        mine.sessionId = "s-mine";
        mine.contributorUserId = "me";
        // The data behind the lookup rows: a session and a file, both contributed by "me". They
        // are set before the snapshot may be dropped, since project.cloud can't be written through
        // once it is reset.
        project.cloud->sessions = {mine};
        project.cloud->files = {ProjectCloudFile{"f1", "Brief.pdf", "pdf", "", "me", "1/project-files/a.jpg"}};
        if (!snapshot)
            project.cloud.reset();
        Model model(Model::Dependencies{account.get(), nullptr, nullptr, {}, &clock, {}}, project, Filter::All);
        QCOMPARE(model.canRemove(row), expected);
    }

    void imagePaths()
    {
        ProjectRowData project = projectWith({});
        project.cloud->files = {ProjectCloudFile{"f1", "Board.jpg", "", "", "", "p/project-files/board.jpg"},
                                ProjectCloudFile{"f2", "Other.jpg", "", "", "", "p/project-files/other.jpg"}};
        Model model(Model::Dependencies{account.get(), nullptr, nullptr, {}, &clock, {}}, project, Filter::All);
        // With no file id the title is looked up among the snapshot's files.
        QCOMPARE(model.imagePath(item("Board.jpg", "file")), u"p/project-files/board.jpg"_s);
        // The id wins over the title: the row is called "Board.jpg" but carries "f2", so it gets
        // the path of "Other.jpg".
        QCOMPARE(model.imagePath(item("Board.jpg", "file_upload", {}, {}, {}, {}, "f2")), u"p/project-files/other.jpg"_s);
        QCOMPARE(model.imagePath(item("Board.jpg", "file", {}, {}, {}, {}, "gone")), QString()); // never by name then
        // A badge alone does not make a row a file here, although the title matches one and the
        // Files filter would list it.
        QCOMPARE(model.imagePath(item("Board.jpg", "", {}, "F")), QString());
        project.cloud.reset();
        Model bare(Model::Dependencies{account.get(), nullptr, nullptr, {}, &clock, {}}, project, Filter::All);
        QCOMPARE(bare.imagePath(item("Board.jpg", "file")), QString());
    }

    void detailLine_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("expected");
        // The detail is hidden when it says the same as the title once case and punctuation are
        // set aside: "weekly-SYNC!!" and "Weekly sync" count as equal. The next row does the same
        // with the subtitle.
        QTest::newRow("repeats title") << "Weekly sync" << "" << "  weekly-SYNC!! " << "";
        QTest::newRow("repeats subtitle") << "Plan" << "Q2 review" << "q2, review" << "";
        // A dash has no letters or digits, so nothing is left of it to compare, and it equals the
        // empty subtitle. In the next row both title and subtitle have text, so the dash matches
        // neither and is shown.
        QTest::newRow("dash, empty subtitle") << "Plan" << "" << "-" << "";
        QTest::newRow("dash, letters around") << "Plan" << "Mar 3" << "-" << "-";
        // Title and detail differ here, yet the line is empty, the same result the dash gives
        // beside an empty subtitle.
        QTest::newRow("non-Latin") << "会议" << "" << "会议记录" << "";
        QTest::newRow("runs of blanks") << "Plan" << "" << "One\n\n  two\tthree" << "One two three";
    }
    void detailLine()
    {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, detail);
        QFETCH(QString, expected);
        ProjectCloudTimelineItem i = item(title, "note");
        i.subtitle = subtitle;
        i.detail = detail;
        QCOMPARE(ProjectMemoryRowText::displayDetail(i), expected);
    }

    // Sessions already in the project are not offered; lectures only in a class series; a
    // meeting shared with the user is offered like their own; the search ignores case and
    // finds no placeholder title; ticks hidden by the search still count.
    void pickerOffers()
    {
        NativeSessionRecord shared = session("s6", "Partner call");
        shared.ownerUserId = "someone-else";
        shared.sharedWithMe = true;
        // This session was made first and would be the newest. The January date puts it behind the
        // others, which gives it the last place in the offered list and lets removeLast() below
        // stand for the same one.
        shared.createdAt = "2026-01-01T10:00:00Z";
        serverSessions = {session("s1", "Weekly Sync"), session("s2", ""), session("s3", "Lecture 1", true),
                          session("s4", "Design review"), session("s5", "Planning"), shared};
        waitTask(sessions->reload(account->accessToken, true));
        serve(QJsonArray{});
        // Links s5 to the project through project_id, which is what takes it off the list of
        // offered meetings.
        rows["tovrin_sessions"] = {QJsonObject{{"id", "s5"}, {"user_id", "me"}, {"project_id", "p1"}, {"title", "Planning"}}};
        auto model = open();
        QStringList offered;
        for (const NativeSessionRecord &r : model->meetingsToAdd())
            offered << r.id;
        QCOMPARE(offered, (QStringList{"s1", "s2", "s4", "s6"}));
        QCOMPARE(model->picker()->meetings().value(3).title, u"Partner call"_s);
        serverSessions.removeLast();
        waitTask(sessions->reload(account->accessToken, true));
        QCOMPARE(model->meetingsToAdd().size(), 3);
        // s2 has an empty title. The placeholder is filled in for display, and the search for
        // "Untitled" below has to miss it.
        QCOMPARE(model->picker()->meetings().at(1).title, u"Untitled meeting"_s);

        model->picker()->setQuery("sync");
        QCOMPARE(model->picker()->meetings().size(), 1);
        model->picker()->setQuery("ESIG");
        QCOMPARE(model->picker()->meetings().value(0).id, u"s4"_s);
        model->picker()->setQuery("Untitled");
        QVERIFY(model->picker()->meetings().isEmpty());
        QCOMPARE(model->pickerEmptyText(), u"No matches"_s);
        // A query of blanks filters nothing, so all three meetings are back.
        model->picker()->setQuery("   ");
        QCOMPARE(model->picker()->meetings().size(), 3);

        model->picker()->setQuery(QString());
        for (const char *id : {"s1", "s2", "s4"})
            model->toggleMeeting(id);
        model->picker()->setQuery("design");
        // The search leaves s4 alone in view, but s1 and s2 remain ticked and are counted.
        // Unticking s4 then gives 2.
        QCOMPARE(model->selectionCount(), 3);
        QVERIFY(model->picker()->meetings().at(0).ticked);
        model->toggleMeeting("s4");
        QCOMPARE(model->selectionCount(), 2);

        ProjectRowData classRow = projects->projects().value(0);
        classRow.projectType = "class_series";
        model->setProject(classRow);
        QVERIFY(!projects->projects().isEmpty());
        // The live row (not a class) still decides.
        QCOMPARE(model->meetingsToAdd().size(), 3);
        // With its store taken away this model has just the row it was given, which is a class
        // series, so the lecture s3 joins s1, s2 and s4. s5 stays out because the row's snapshot
        // already has it.
        Model classModel(deps(), classRow, Filter::Meetings);
        classModel.setProjectStore(nullptr);
        QCOMPARE(classModel.meetingsToAdd().size(), 4);

        serverSessions.clear();
        waitTask(sessions->reload(account->accessToken, true));
        model->picker()->setQuery(QString());
        QCOMPARE(model->pickerEmptyText(), u"No meetings to add"_s);
        // The empty text looks at the query as typed, so a single blank gives "No matches",
        // although the list itself treats blanks as no search.
        model->picker()->setQuery(" ");
        QCOMPARE(model->pickerEmptyText(), u"No matches"_s);
    }

    // ---- Removals -------------------------------------------------------------------------------

    void removalRefusals_data()
    {
        QTest::addColumn<ProjectCloudTimelineItem>("row");
        // Being of the meeting kind is not enough: after trimming there is no session id to send.
        QTest::newRow("meeting kind, blank id") << item("M", "meeting", "   ");
        QTest::newRow("note without id") << item("N", "note");
        QTest::newRow("capital Note") << item("N", "Note", {}, {}, {}, "n1");
    }
    void removalRefusals()
    {
        QFETCH(ProjectCloudTimelineItem, row);
        auto model = open();
        waitTask(model->removeTimelineItem(row));
        QCOMPARE(model->timelineMessage(), u"This item cannot be removed from here."_s);
        // An empty log proves that the refusal comes before the write and that no store was
        // reloaded.
        QVERIFY(log.isEmpty());
        QVERIFY(!model->isSavingTimeline());
    }

    // A meeting removal reloads both stores, the project store first; a file or note removal
    // only the project store. A file without id sends its title.
    void removalsReload()
    {
        auto model = open();
        // The blanks around the id are removed on the way to the writer. The log is cleared
        // between the three removals because it keeps growing otherwise.
        waitTask(model->removeTimelineItem(item("Sync", "meeting", " s1 ")));
        QCOMPARE(log, (QStringList{"removeMeeting:s1", "projects", "sessions"}));
        QCOMPARE(model->timelineMessage(), u"Meeting removed from project."_s);
        log.clear();
        waitTask(model->removeTimelineItem(item("Brief.pdf", "file_upload")));
        QCOMPARE(log, (QStringList{"removeFile::Brief.pdf", "projects"}));
        QCOMPARE(model->timelineMessage(), u"File removed from project."_s);
        log.clear();
        // A decision goes through the same service as a note and is identified by its item id.
        waitTask(model->removeTimelineItem(item("N", "decision", {}, {}, {}, "d1")));
        QCOMPARE(log, (QStringList{"removeText:d1", "projects"}));
        QCOMPARE(model->timelineMessage(), u"Removed from the timeline."_s);
        QVERIFY(!model->isSavingTimeline());
    }

    // A second removal while one saves does nothing; a failure shows its sentence and reloads
    // nothing.
    void removalBusyAndFailure()
    {
        auto model = open();
        TestGate gate;
        writeGate = &gate;
        // A QCoro task starts running when it is called, so on return the removal has reached the
        // gate and the tab is already saving. The task is kept and awaited later, once the gate is
        // open.
        auto first = model->removeTimelineItem(item("Sync", "meeting", "s1"));
        QVERIFY(model->isSavingTimeline());
        QCOMPARE(model->timelineMessage(), u"Removing meeting from project..."_s);
        // These two calls have to return at once. If they queued behind the held removal, waitTask
        // would wait for a gate that is opened further down.
        waitTask(model->removeTimelineItem(item("Brief.pdf", "file")));
        waitTask(model->removeTimelineItem(item("Other", "meeting", "s2")));
        QCOMPARE(model->timelineMessage(), u"Removing meeting from project..."_s);
        writeFailure = "Only the project's admins can remove this.";
        gate.open();
        waitTask(std::move(first));
        QCOMPARE(log, QStringList{"removeMeeting:s1"});
        QCOMPARE(model->timelineMessage(), u"Only the project's admins can remove this."_s);
        QVERIFY(!model->isSavingTimeline());
    }

    // Signed out: the writer's own sign-in sentence, nothing sent, the tab idle again.
    void removalSignedOut()
    {
        auto model = open();
        // Cleared after open(), which needs the token to load the project.
        account->accessToken.clear();
        Model::Dependencies d = deps();
        // The scripted writers never look at the token, so they could not produce the sentence
        // checked below. They are taken out here, and just the delay is scripted again so that it
        // runs at once.
        d.services = {};
        d.services.later = [](int, std::function<void()> action) { action(); };
        Model real(std::move(d), model->project(), Filter::Files);
        waitTask(real.removeTimelineItem(item("Brief.pdf", "file")));
        QCOMPARE(real.timelineMessage(), u"Sign in before changing the project."_s);
        QVERIFY(!real.isSavingTimeline());
        QCOMPARE(log, QStringList{});
    }

    // ---- Meetings -------------------------------------------------------------------------------

    void addMeetings()
    {
        serverSessions = {session("s1", "One"), session("s2", "Two"), session("s3", "Three")};
        waitTask(sessions->reload(account->accessToken, true));
        auto model = open();
        model->pressAddButton();
        QVERIFY(model->showMeetingPicker());
        // Ticked in the reverse of the offered order on purpose: the insert has to follow the list
        // and not the order of the clicks.
        model->toggleMeeting("s3");
        model->toggleMeeting("s1");
        model->toggleMeeting("gone"); // no longer offered: left out
        waitTask(model->addSelectedMeetings());
        // Offered order (the store's), at the start of the timeline; then both stores.
        QCOMPARE(log, (QStringList{"insertMeetings:0:s1,s3", "projects", "sessions"}));
        // The count is of meetings sent, so the tick on "gone" is not included.
        QCOMPARE(model->timelineMessage(), u"2 meetings added to project."_s);
        QVERIFY(!model->showMeetingPicker());
        QCOMPARE(model->selectionCount(), 0);

        log.clear();
        model->pressAddButton();
        model->toggleMeeting("s2");
        waitTask(model->addSelectedMeetings());
        QCOMPARE(model->timelineMessage(), u"Meeting added to project."_s);

        // Only ticks no longer offered: nothing happens.
        log.clear();
        model->pressAddButton();
        model->toggleMeeting("gone");
        waitTask(model->addSelectedMeetings());
        QVERIFY(log.isEmpty());
        // The picker stays open so that another meeting can be chosen, unlike after a successful
        // add.
        QVERIFY(model->showMeetingPicker());
    }

    void addMeetingsFailureKeepsPicker()
    {
        serverSessions = {session("s1", "One")};
        waitTask(sessions->reload(account->accessToken, true));
        auto model = open();
        model->pressAddButton();
        model->toggleMeeting("s1");
        writeFailure = "Project timeline insert failed with 500.";
        TestGate gate;
        writeGate = &gate;
        auto adding = model->addSelectedMeetings();
        QVERIFY(model->isSavingTimeline());
        waitTask(model->addSelectedMeetings()); // a second Add does nothing
        // Were this click accepted it would untick s1, and the count on the next line would be 0.
        model->toggleMeeting("s1");             // rows are off while adding
        QCOMPARE(model->selectionCount(), 1);
        gate.open();
        waitTask(std::move(adding));
        // One entry covers three rules: the second Add sent nothing, the insert was tried once,
        // and the failure was not followed by a reload.
        QCOMPARE(log, QStringList{"insertMeetings:0:s1"});
        QVERIFY(model->showMeetingPicker());
        QCOMPARE(model->selectionCount(), 1);
        QCOMPARE(model->timelineMessage(), u"Project timeline insert failed with 500."_s);
    }

    void loadMeetingsSignedOut()
    {
        auto model = open();
        account->accessToken.clear();
        waitTask(model->loadMeetings(true));
        QCOMPARE(model->timelineMessage(), u"Sign in before adding meetings."_s);
        QVERIFY(!log.contains("sessions"));
    }

    // ---- Files and photos -----------------------------------------------------------------------

    // Ten files: the first eight are read. A file the reader refuses leaves its sentence after
    // the outcome; only refused files send nothing.
    void fileImport()
    {
        auto model = open(Filter::Files);
        QList<QUrl> ten;
        for (int i = 1; i <= 10; ++i)
            ten << QUrl::fromLocalFile(u"/tmp/f%1.pdf"_s.arg(i));
        waitTask(model->fileImport().handleTimelineFileImport(ten));
        // The limit applies before reading, so f9 and f10 are never opened, rather than read and
        // then thrown away.
        QCOMPARE(log.filter("read:").size(), 8);
        QCOMPARE(insertedFiles.value(0).size(), 8);
        QCOMPARE(insertedFiles.value(0).first().textExcerpt, u"side 2048"_s);
        QCOMPARE(model->timelineMessage(), u"Project timeline updated."_s);

        log.clear();
        waitTask(model->fileImport().handleTimelineFileImport(QList<QUrl>{QUrl::fromLocalFile("/tmp/a.pdf"), QUrl::fromLocalFile("/tmp/b.bad")}));
        QCOMPARE(log, (QStringList{"read:a.pdf", "read:b.bad", "insertFiles:0:a.pdf", "projects"}));
        QCOMPARE(model->timelineMessage(), u"Project timeline updated. b.bad could not be read as an image."_s);

        log.clear();
        waitTask(model->fileImport().handleTimelineFileImport(QList<QUrl>{QUrl::fromLocalFile("/tmp/c.bad"), QUrl::fromLocalFile("/tmp/d.bad")}));
        // No "insertFiles" and no "projects": with nothing readable the import ends before it
        // writes or reloads.
        QCOMPARE(log, (QStringList{"read:c.bad", "read:d.bad"}));
        QCOMPARE(model->timelineMessage(), u"c.bad could not be read as an image. d.bad could not be read as an image."_s);

        // A missing list stands for a closed dialog and has its own sentence, apart from the one
        // for a choice with nothing readable in it.
        waitTask(model->fileImport().handleTimelineFileImport(std::nullopt));
        QCOMPARE(model->timelineMessage(), u"File import cancelled."_s);
    }

    // Images are stored first, one at a time; one that cannot be stored is left out and named.
    void imagesStoredFirst()
    {
        auto model = open(Filter::Files);
        unsavableImages = {"two.png"};
        waitTask(model->fileImport().handleTimelineFileImport(QList<QUrl>{QUrl::fromLocalFile("/tmp/one.png"),
                                                             QUrl::fromLocalFile("/tmp/two.png"),
                                                             QUrl::fromLocalFile("/tmp/brief.pdf")}));
        // The first three entries are the reads, skipped here. The exact remainder shows that both
        // images were stored before the insert, that the failed one did not stop the rest, and
        // that the PDF, which has no image data, was not stored on its own.
        QCOMPARE(log.mid(3), (QStringList{"store:one.png", "store:two.png", "insertFiles:0:one.png,brief.pdf", "projects"}));
        QCOMPARE(insertedFiles.value(0).first().storagePath, std::optional<QString>("stored/one.png"));
        QVERIFY(!insertedFiles.value(0).first().imageDataURL);
        QCOMPARE(model->timelineMessage(), u"Added, except two.png, which could not be saved."_s);

        // A single image that cannot be stored: no insert, the storing error.
        log.clear();
        waitTask(model->fileImport().handleTimelineFileImport(QList<QUrl>{QUrl::fromLocalFile("/tmp/two.png")}));
        // With the sole image lost there is nothing left to insert, so its own error is shown
        // instead of the "Added, except" line.
        QVERIFY(log.filter("insertFiles").isEmpty());
        QCOMPARE(model->timelineMessage(), u"two.png could not be saved."_s);
    }

    void photoNames()
    {
        auto model = open(Filter::Files);
        // Taken from the model so that the test does not depend on how the date is written out.
        // The manual clock stands still, so the stamp stays the same for the names checked below.
        const QString stamp = model->fileImport().photoStamp();
        QVERIFY(stamp.contains("2026"));
        waitTask(model->fileImport().handleTimelinePhotoImport({QUrl::fromLocalFile("/p/a.jpg")}));
        QCOMPARE(log.filter("store:"), QStringList{"store:Photo " + stamp + ".jpg"});

        log.clear();
        waitTask(model->fileImport().handleTimelinePhotoImport(
            {QUrl::fromLocalFile("/p/a.jpg"), QUrl::fromLocalFile("/p/missing.jpg"), QUrl::fromLocalFile("/p/c.jpg")}));
        // The number is the photo's place in the selection, not a count of the photos stored. The
        // missing second one uses up (2), so the names go from (1) to (3). A lone photo, as above,
        // gets no number.
        QCOMPARE(log.filter("store:"),
                 (QStringList{"store:Photo " + stamp + " (1).jpg", "store:Photo " + stamp + " (3).jpg"}));

        // Nothing usable handed over.
        log.clear();
        waitTask(model->fileImport().handleTimelinePhotoImport({QUrl::fromLocalFile("/p/missing.jpg")}));
        QCOMPARE(model->timelineMessage(), u"No readable project file was selected."_s);
        QVERIFY(log.isEmpty());
        // The second argument is a zero-based index and the third the number of photos, so index 9
        // of 10 gives (10).
        QCOMPARE(ProjectTimelineFileImport::photoName("S", 9, 10), u"Photo S (10).jpg"_s);
    }

    // Files read while another change saves are inserted once it ends, not dropped; while they
    // are read the tab's controls are off. A photo import that read nothing does not queue, so
    // it holds back neither the batch behind it nor the tab.
    void filesReadDuringAChangeWait()
    {
        auto model = open(Filter::Files);
        TestGate gate;
        writeGate = &gate;
        auto removing = model->removeTimelineItem(item("N", "note", {}, {}, {}, "n1"));
        QVERIFY(model->isSavingTimeline());
        // The removal is still held at the gate, so this call can return just because an import
        // with no photos does not wait for its turn.
        waitTask(model->fileImport().handleTimelinePhotoImport({QUrl::fromLocalFile("/p/missing.jpg")}));
        QCOMPARE(model->timelineMessage(), u"No readable project file was selected."_s);
        // Returns once the file has been read, not once it has been inserted; the checks that
        // follow see the insert still waiting behind the removal.
        waitTask(model->fileImport().handleTimelineFileImport(QList<QUrl>{QUrl::fromLocalFile("/tmp/late.pdf")}));
        QVERIFY(model->isBusy());
        QVERIFY(log.filter("insertFiles").isEmpty());
        model->pressAddButton();
        QVERIFY(!model->showFileChoice());
        // Cleared before the gate opens, so that the queued insert finds no gate when it starts.
        // The removal already holds its own wait on the gate and is released by open().
        writeGate = nullptr;
        gate.open();
        waitTask(std::move(removing));
        // The test has no task to await for the queued insert, so it polls while the event loop
        // runs.
        QTRY_COMPARE(log.filter("insertFiles"), QStringList{"insertFiles:0:late.pdf"});
        QTRY_COMPARE(model->timelineMessage(), u"Project timeline updated."_s);
        QTRY_VERIFY(!model->isBusy());
    }

    // ---- Insert points, notes and decisions -----------------------------------------------------

    void insertPointsAndNotes()
    {
        serve(QJsonArray{QJsonObject{{"title", "A"}, {"sourceType", "note"}, {"id", "n1"}},
                         QJsonObject{{"title", "B"}, {"sourceType", "note"}, {"id", "n2"}},
                         QJsonObject{{"title", "C"}, {"sourceType", "note"}, {"id", "n3"}}});
        auto model = open(Filter::All);
        QCOMPARE(model->entries().size(), 3);
        // Three entries have four insert points, 0 to 3; index 3 is the one after the last entry.
        model->openInsertOptions(3);
        QVERIFY(model->showInsertOptions());
        QCOMPARE(model->selectedInsertIndex(), 3);
        model->chooseAddNote();
        QVERIFY(!model->showInsertOptions());
        // The editor is asked for after a delay, once the options are closed. The scripted delay
        // runs its action at once, which is why the editor is open on the next line.
        QCOMPARE(laterCalls, QList<QDateTime>{clock.now().addMSecs(400)});
        QVERIFY(model->showTextEditor());
        QCOMPARE(model->textInsertKind(), ProjectFilesContentModel::TextInsertKind::Note);

        model->setTextDraft(" \n  ");
        waitTask(model->saveTextInsert());
        QCOMPARE(model->timelineMessage(), u"Note text is required."_s);
        QVERIFY(model->showTextEditor());

        writeFailure = "Project timeline insert failed with 500.";
        model->setTextDraft("  Ship it \n");
        waitTask(model->saveTextInsert());
        QVERIFY(model->showTextEditor());
        // The draft survives the failure exactly as typed, blanks included. Trimming applies to
        // the text that is sent, as "insertText:note:3:Ship it" shows further down.
        QCOMPARE(model->textDraft(), u"  Ship it \n"_s);
        QCOMPARE(model->timelineMessage(), u"Project timeline insert failed with 500."_s);

        writeFailure.reset();
        log.clear();
        waitTask(model->saveTextInsert());
        // The retry still goes to position 3, so neither the refused blank draft nor the failed
        // write lost the chosen insert point.
        QCOMPARE(log, (QStringList{"insertText:note:3:Ship it", "projects"}));
        QVERIFY(!model->showTextEditor());
        QCOMPARE(model->timelineMessage(), u"Project timeline updated."_s);

        model->pressAddButton(); // the add button of the all mode: position 0
        QCOMPARE(model->selectedInsertIndex(), 0);
        model->chooseAddDecision();
        model->setTextDraft("\t");
        waitTask(model->saveTextInsert());
        QCOMPARE(model->timelineMessage(), u"Decision text is required."_s);

        // While saving, the insert points do nothing.
        TestGate gate;
        writeGate = &gate;
        model->setTextDraft("Later");
        auto saving = model->saveTextInsert();
        // Remembered so that the check is that the message does not change, whatever it says while
        // saving.
        const QString line = model->timelineMessage();
        model->openInsertOptions(2);
        QCOMPARE(model->selectedInsertIndex(), 0);
        QCOMPARE(model->timelineMessage(), line);
        // The gate lives on this stack frame, so the held save has to be released and awaited
        // before the function returns.
        gate.open();
        waitTask(std::move(saving));
    }

    // ---- Opening a timeline meeting -------------------------------------------------------------

    void openMeetings()
    {
        serverSessions = {session("s1", "One")};
        waitTask(sessions->reload(account->accessToken, true));
        auto model = open();
        QSignalSpy opened(model.get(), &Model::openMeeting);
        // The session is already in the store, so the signal comes during the call and needs no
        // waiting. The id is trimmed before the lookup and reported without blanks.
        model->openTimelineSession(item("One", "meeting", " s1 "));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).at(0).toString(), u"s1"_s);
        QCOMPARE(opened.at(0).at(1).toString(), u"One"_s);
        QVERIFY(model->timelineMessage().isEmpty());

        // Not in the store: one forced reload, then open or say so.
        serverSessions << session("s2", "Two");
        log.clear();
        waitTask(model->loadAndOpenTimelineSession("s2"));
        QCOMPARE(log, QStringList{"sessions"});
        QCOMPARE(opened.size(), 2);
        // Reloads as well, but s9 is not on the server either, so the message is set and the
        // signal count stays at 2.
        waitTask(model->loadAndOpenTimelineSession("s9"));
        QCOMPARE(model->timelineMessage(), u"This meeting is not available in your saved sessions."_s);
        QCOMPARE(opened.size(), 2);

        account->accessToken.clear();
        waitTask(model->loadAndOpenTimelineSession("s9"));
        QCOMPARE(model->timelineMessage(), u"Sign in to open this meeting."_s);
    }

    // ---- Lifetime -------------------------------------------------------------------------------

    // The tab goes away while its write runs: the write ends and the project store still reloads.
    // The tab closes while the token is still on its way: the meetings still go, read from the
    // copies taken before the wait.
    void addMeetingsOutlivesTheTab()
    {
        serverSessions = {session("s1", "One")};
        waitTask(sessions->reload(account->accessToken, true));
        auto model = open();
        model->pressAddButton();
        model->toggleMeeting("s1");
        TestGate gate;
        tokenGate = &gate;
        // Stops at the token step, before anything is written. Closing the tab on the next line
        // destroys the model, its picker and its ticks, so what is sent later can't be read from
        // them.
        auto adding = model->addSelectedMeetings();
        model.reset();
        gate.open();
        waitTask(std::move(adding));
        QCOMPARE(log, (QStringList{"insertMeetings:0:s1", "projects", "sessions"}));
    }

    void writeOutlivesTheTab()
    {
        auto model = open(Filter::Files);
        TestGate gate;
        writeGate = &gate;
        // Differs from the test above in where it is held: the write has already started and been
        // logged when the tab closes. What remains to be shown is that the reload still follows
        // it.
        auto removing = model->removeTimelineItem(item("Brief.pdf", "file", {}, "F", {}, {}, "f1"));
        model.reset();
        gate.open();
        waitTask(std::move(removing));
        QCOMPARE(log, (QStringList{"removeFile:f1:Brief.pdf", "projects"}));
    }
};

// The test class is declared in a .cpp file, so the output moc makes for its Q_OBJECT has to be
// included here, after the class.
QTEST_MAIN(TestProjectFilesContent)
#include "tst_projectfilescontent.moc"
