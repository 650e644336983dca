// Every file picker of the screens, through the one picker service with a faked chooser: the
// request each makes (its mode, every suffix in both cases), one call per press, and what the
// screen does with the file the user picked. The QML of each screen only calls these.
#include "BundleKeys.h"
#include "FakeAccount.h"
#include "FakeServer.h"
#include "TempFolders.h"
#include "../account/AccountTestFixture.h"
#include "account/AccountPageViewModel.h"
#include "app/home/HomeCapture.h"
#include "backend/stores/NativeSessionStore.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacLectureMaterials.h"
#include "classes/MacLectureMaterialsPanelModel.h"
#include "design/NotificationCenter.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "backend/projects/ProjectAsksStore.h"
#include "projects/ProjectAskReplySheetModel.h"
#include "projects/ProjectScreenContext.h"
#include "services/FilePicker.h"
#include "sessions/SessionsViewModel.h"
#include "tutor/MacTutorWebCoordinator.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A screen's picker: how the user opens it, and whether the screen took `picked`.
struct Picker
{
    // Runs the press. It is called once per row, after the screen has been built, so anything slow
    // or asynchronous needed before the press may be waited for in here.
    std::function<void()> open;
    // Polled by QTRY_VERIFY until true, so it may be false at first and has to be harmless to call
    // repeatedly.
    std::function<bool()> handled;
};

// What every import road calls with the picked file.
struct ImportCalls
{
    QStringList paths;
    // The returned function keeps a pointer to this object, so the ImportCalls must outlive every
    // view model that holds it. The coroutine never suspends: the path is recorded during the call
    // itself, and the task comes back already finished.
    TovrinNativeCaptureAPI::BeginCapture begin()
    {
        return [this](bool, QString filePath, QString, QString, qint64, QString,
                      NativeCapturePurpose purpose, NativeAudioOrigin) -> QCoro::Task<NativeCaptureResult> {
            paths << filePath;
            NativeCaptureResult result;
            NativePlaceholderSource job;
            job.captureId = u"capture-1"_s;
            job.purpose = purpose;
            job.createdAt = QDateTime::currentDateTimeUtc();
            job.fileName = QFileInfo(filePath).fileName();
            // A plausible finished capture, marked as saved, so the import road can run to its end
            // without a server.
            result.session = NativeSessionRecord::placeholder(job, u"user-1"_s);
            result.id = result.session.id;
            result.savedToCloud = true;
            co_return result;
        };
    }
};

// The filters are joined with spaces, and the pattern must stand between a space or bracket on
// each side. With "Files (*.doc *.DOC)" the suffix "doc" passes, while "Files (*.docx *.DOCX)"
// fails for "doc", because an "x" follows where a delimiter is needed. A bare "*.pdf" with no
// brackets at the very start or end of the list would not count either.
bool offersBothCases(const QStringList &filters, const QString &suffix)
{
    const QString all = filters.join(u' ');
    const auto has = [&](const QString &pattern) {
        return all.contains(QRegularExpression(u"[ (]"_s + QRegularExpression::escape(pattern) + u"[ )]"_s));
    };
    return has(u"*."_s + suffix.toLower()) && has(u"*."_s + suffix.toUpper());
}

} // namespace

// Each row of everyPicker builds one screen over the shared account, server and session store,
// presses its picker and checks the recorded request. Whatever a row builds is parked in the
// members below so that it outlives picker(), and cleanup() takes it down before the next row.
class TestFilePickers : public QObject
{
    Q_OBJECT

    TempFolders temp;
    FakeServer server;
    // Optional because it needs the server's address, which is only passed in once initTestCase()
    // runs.
    std::optional<BundleKeys> bundleKeys; // pointed at the server
    FakeAccount account;
    ManualClock clock;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<NativeSessionStore> sessions;
    std::unique_ptr<QObject> screen; // the screen's view model of the current row
    std::unique_ptr<QObject> extra;  // what it stands on
    std::unique_ptr<QObject> extra2;
    ImportCalls imports;

    // Makes a small real file for the fake chooser to hand out. Names ending in .pdf in either
    // case start with a PDF header, so "SCAN.PDF" does not hold plain text under a PDF name; its 9
    // bytes match the byteCount in the faked upload reply.
    QString file(const QString &name)
    {
        const QString path = temp.path(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(name.endsWith(u".PDF"_s, Qt::CaseInsensitive) ? "%PDF-1.4\n" : "data\n");
        return path;
    }

    // The capture's import road on the home screen and the sessions page: the purpose sheet
    // answered, the importer shown, then the picker.
    template<typename Capture>
    void showImporter(Capture &capture)
    {
        capture.beginCapture(u"upload"_s);
        capture.choosePurpose(u"meeting"_s);
        capture.purposeSheetDismissed();
        QTRY_VERIFY(capture.showFileImporter());
    }

    // Builds the screen named by the data tag and returns its two functions. The lambdas hold raw
    // pointers to objects owned by the members, so they are valid only until cleanup(). The tags
    // here must match everyPicker_data() exactly.
    Picker picker(const QString &name, const QString &picked)
    {
        if (name == "ask reply: Add file"_L1) {
            // The ask is open and addressed to user-1, the id the account is signed in with, and
            // its id is the one given to the sheet further down.
            server.on("GET", "/api/project-handoffs")
                .reply(FakeReply::json(QJsonObject{
                    {"handoffs", QJsonArray{QJsonObject{
                                     {"id", "a1"}, {"status", "open"}, {"requester_id", "me"},
                                     {"recipient_id", "user-1"}, {"draft", false},
                                     {"packet", QJsonObject{{"request", "Update the pricing slide"}}}}}}}));
            server.on("POST", "/api/project-handoff-file")
                .reply(FakeReply::json(QJsonObject{{"path", "p1/a1/scan.pdf"}, {"name", "SCAN.PDF"},
                                                   {"kind", "pdf"}, {"byteCount", 9}, {"text", ""}}));
            ProjectAsksStore::Dependencies deps;
            deps.account = &account;
            auto *store = new ProjectAsksStore(deps);
            extra.reset(store);
            ProjectRowData project;
            project.id = u"p1"_s;
            // The spy is set up before reload() so that a change announced early is not missed.
            // The sheet gets its ask id only after this wait.
            QSignalSpy loaded(store, &ProjectAsksStore::rowsChanged);
            store->reload(project);
            loaded.wait(5000);
            auto *sheet = new ProjectAskReplySheetModel;
            screen.reset(sheet);
            sheet->setContext(new ProjectScreenContext({&account, nullptr, nullptr, nullptr, store, nullptr}, store));
            sheet->setProject(project);
            sheet->setAskId(u"a1"_s);
            return {[sheet] { sheet->chooseFiles(); }, [sheet] { return sheet->fileCount() == 1; }};
        }
        if (name == "lecture materials: Add"_L1) {
            // Shared between the upload service and the handled check, since both are used after
            // this function has returned.
            auto uploaded = std::make_shared<QStringList>();
            LectureResourcesModel::Services services;
            services.list = [](QString, QString) -> QCoro::Task<NativeLectureResources> {
                NativeLectureResources listed;
                listed.revision = 1;
                listed.slideNotes = NativeSlideNotes{true, {}};
                co_return listed;
            };
            services.upload = [uploaded](QString, QString, QString fileName, QByteArray, QString) -> QCoro::Task<QPair<NativeLectureResources, QString>> {
                *uploaded << fileName;
                co_return QPair<NativeLectureResources, QString>{NativeLectureResources{}, QString()};
            };
            // Waits finish at once, so no delay in the model slows the test down.
            services.wait = [](qint64) -> QCoro::Task<> { co_return; };
            auto *resources = new LectureResourcesModel(u"lec-1"_s, u"user-1"_s, &account, services);
            // The panel only borrows the resources and slides through its Deps, so they go into
            // extra and extra2, which cleanup() resets after the screen.
            extra.reset(resources);
            auto *slides = new MacLectureMaterials(NotificationCenter::shared(), &account);
            extra2.reset(slides);
            MacLectureMaterialsPanelModel::Deps deps;
            deps.account = &account;
            deps.resources = resources;
            deps.slides = slides;
            deps.notices = &NotificationCenter::shared();
            deps.wait = [](qint64) -> QCoro::Task<> { co_return; };
            NativeSessionRecord lecture;
            lecture.id = u"lec-1"_s;
            lecture.ownerUserId = u"user-1"_s;
            auto *panel = new MacLectureMaterialsPanelModel(deps, lecture);
            screen.reset(panel);
            panel->start();
            return {[panel, resources] {
                        // The add zone takes files once the materials are loaded.
                        QTest::qWaitFor([resources] { return resources->loaded(); }, hangGuardMs);
                        panel->chooseFiles();
                    },
                    [uploaded, picked] { return uploaded->contains(QFileInfo(picked).fileName()); }};
        }
        if (name == "tutor: file input"_L1) {
            // This picker is a static function with a callback, so there is no view model to keep
            // and screen stays empty. Comparing the whole list also catches extra paths.
            auto given = std::make_shared<QStringList>();
            return {[given] { MacTutorWebCoordinator::chooseFiles(true, [given](QStringList paths) { *given = paths; }); },
                    [given, picked] { return *given == QStringList{picked}; }};
        }
        // The tag contains "…", which Latin-1 cannot hold, so this comparison uses a UTF-16
        // literal where the others use _L1.
        if (name == u"account page and settings pane: Save as…"_s) {
            // Both screens' "Save as…" is this view model's.
            auto *fixture = new AccountFixture(server.baseUrl());
            fixture->signIn(u"token-1"_s, u"refresh-1"_s);
            auto *page = new AccountPageViewModel(fixture->store.get(), &fixture->bundle);
            screen.reset(page);
            // The page uses the fixture's store and bundle, so the fixture is held until after the
            // page is gone.
            holder = std::unique_ptr<AccountFixture>(fixture);
            return {[page] { page->chooseExportFile(); },
                    [page, picked] {
                        // The chosen path does not exist before the press. Until the page has
                        // written it, open() fails and the check is simply polled again. The
                        // finished file must be the summary plus exactly one newline.
                        QFile saved(picked);
                        return saved.open(QIODevice::ReadOnly)
                            && QString::fromUtf8(saved.readAll()) == page->exportSummary() + u'\n';
                    }};
        }
        if (name == "home: Import audio"_L1) {
            HomeCapture::Dependencies deps;
            deps.account = &account;
            deps.sessions = sessions.get();
            deps.clock = &clock;
            // A fixed duration, because the picked file holds only "data" and could not be
            // measured as audio.
            deps.mediaDurationMs = [](QString) -> QCoro::Task<double> { co_return 1000.0; };
            deps.beginCapture = imports.begin();
            auto *capture = new HomeCapture(deps);
            screen.reset(capture);
            showImporter(*capture);
            return {[capture] { capture->chooseImportFile(); },
                    [this, capture, picked] { return !capture->showFileImporter() && imports.paths == QStringList{picked}; }};
        }
        if (name == "sessions page: Upload"_L1) {
            SessionsViewModel::Dependencies deps;
            deps.account = &account;
            deps.sessions = sessions.get();
            deps.clock = &clock;
            deps.mediaDurationMs = [](QString) -> QCoro::Task<double> { co_return 1000.0; };
            deps.beginCapture = imports.begin();
            auto *page = new SessionsViewModel(true, deps);
            screen.reset(page);
            showImporter(*page->capture());
            return {[page] { page->capture()->chooseImportFile(); },
                    [this, page, picked] { return !page->capture()->showFileImporter() && imports.paths == QStringList{picked}; }};
        }
        // An unknown tag gives empty functions, which everyPicker() catches before it calls them.
        return {};
    }

    std::unique_ptr<AccountFixture> holder;

private slots:
    void initTestCase()
    {
        bundleKeys.emplace(server.baseUrl());
        account.signIn(u"user-1"_s, u"token-1"_s, u"teo@example.com"_s);
        defaults = std::make_unique<Defaults>(temp.path(u"defaults.ini"_s));
        sessions = std::make_unique<NativeSessionStore>(clock, *defaults, temp.path(u"ListCache"_s));
        sessions->setAccount(&account);
    }

    // Runs after every row and test. The order matters: the screen goes first because it points
    // into the other objects. The picker's fake and its call list are static, so they are cleared
    // here to let each test count calls from zero.
    void cleanup()
    {
        screen.reset();
        extra.reset();
        extra2.reset();
        holder.reset();
        imports.paths.clear();
        FilePicker::setFake(nullptr);
        FilePicker::clearCalls();
    }

    // The suffixes are those that must be offered; a request offering more still passes. The
    // picked names are mostly in upper or mixed case, as cameras and other systems write them.
    void everyPicker_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("suffixes");
        QTest::addColumn<QString>("picked");
        // The modes travel as int, which a test column takes without registering the enum as a
        // metatype.
        const int one = int(FileChooserRequest::Mode::OpenFile);
        const int many = int(FileChooserRequest::Mode::OpenFiles);
        const int save = int(FileChooserRequest::Mode::SaveFile);
        QTest::newRow("ask reply: Add file") << many << QStringList{"pdf", "jpg", "png", "docx", "pptx"} << "SCAN.PDF";
        QTest::newRow("lecture materials: Add") << many << QStringList{"pdf", "pptx"} << "Week 3.PPTX";
        QTest::newRow("tutor: file input") << many << QStringList{"pdf", "jpg", "png", "webp", "docx"} << "IMG_0412.JPG";
        QTest::newRow("account page and settings pane: Save as…") << save << QStringList{"txt"} << "Summary.txt";
        QTest::newRow("home: Import audio") << one << QStringList{"m4a", "mov", "wav"} << "MOV01.MOV";
        QTest::newRow("sessions page: Upload") << one << QStringList{"m4a", "mov", "mp3"} << "Memo.M4A";
    }

    void everyPicker()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, suffixes);
        QFETCH(QString, picked);
        // A save dialog names a file that is still to be written, so only the open modes get one
        // created beforehand.
        const QString path = mode == int(FileChooserRequest::Mode::SaveFile) ? temp.path(picked) : file(picked);
        FilePicker::setFake([path](const FileChooserRequest &) { return QList<QUrl>{QUrl::fromLocalFile(path)}; });
        const Picker p = picker(QString::fromUtf8(QTest::currentDataTag()), path);
        QVERIFY(p.open);

        p.open();
        QTRY_VERIFY(p.handled());
        const QList<FileChooserRequest> calls = FilePicker::calls();
        // Checked after the file was handled, so a repeated request made on the way would show up
        // here.
        QCOMPARE(calls.size(), 1);
        const FileChooserRequest &request = calls.first();
        QCOMPARE(int(request.mode), mode);
        QVERIFY(!request.title.isEmpty() || !request.acceptLabel.isEmpty());
        for (const QString &suffix : suffixes)
            QVERIFY2(offersBothCases(request.nameFilters, suffix), qPrintable(suffix + u": "_s + request.nameFilters.join(u" | "_s)));
    }

    // Cancelling closes the importer, so the next "Upload" opens the picker again.
    void cancelClosesTheImporter()
    {
        // An empty list is what the chooser answers when the user cancels.
        FilePicker::setFake([](const FileChooserRequest &) { return QList<QUrl>{}; });
        HomeCapture::Dependencies deps;
        deps.account = &account;
        deps.sessions = sessions.get();
        deps.clock = &clock;
        deps.beginCapture = imports.begin();
        HomeCapture capture(deps);
        showImporter(capture);
        capture.chooseImportFile();
        capture.chooseImportFile(); // a second press while the picker is up asks nothing more
        QTRY_VERIFY(!capture.showFileImporter());
        QCOMPARE(FilePicker::calls().size(), 1);
        QVERIFY(imports.paths.isEmpty());
        showImporter(capture);
        capture.chooseImportFile();
        // Two in total: one for the first round with its two presses, one for this round.
        QTRY_COMPARE(FilePicker::calls().size(), 2);
    }

    // A picker opens in the user's own folders: the XDG folder for its kind at first (music for
    // audio, documents for files), then the folder last picked from for that kind while it
    // exists. A folder the screen gives (the pictures folder for photos) is kept and not taken
    // as the kind's last folder.
    void opensInTheUsersFolders()
    {
        // Folder names unlike the usual Music and Documents, so a match can only come from the
        // user-dirs file written below.
        const QString music = temp.path(u"home/Tunes"_s), documents = temp.path(u"home/Papers"_s);
        QVERIFY(QDir().mkpath(music) && QDir().mkpath(documents) && QDir().mkpath(temp.path(u"xdg"_s)));
        QFile dirs(temp.path(u"xdg/user-dirs.dirs"_s));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write(("XDG_MUSIC_DIR=\"" + music + "\"\nXDG_DOCUMENTS_DIR=\"" + documents + "\"\n").toUtf8());
        dirs.close();
        const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", temp.path(u"xdg"_s).toUtf8());
        // Puts the variable back even when a QVERIFY returns from the test early.
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", previousConfig); });
        // Only the folders have to exist; the files picked from them below are never created.
        QVERIFY(QDir().mkpath(temp.path(u"meetings"_s)) && QDir().mkpath(temp.path(u"week 3"_s)));

        // The pickers above were answered from the test's folder: forget where they picked.
        for (const QString &key : Defaults::shared().keys())
            if (key.startsWith(u"filePicker/"_s))
                Defaults::shared().remove(key);
        // Captured by reference, so assigning to it changes what the next picker returns.
        QList<QUrl> answer;
        FilePicker::setFake([&answer](const FileChooserRequest &) { return answer; });
        const auto audio = [] {
            FileChooserRequest request;
            request.kind = FileChooserRequest::Kind::Audio;
            return request;
        };
        const auto lastFolder = [] { return FilePicker::calls().last().folder; };
        // Requests made this way are recorded before choose() returns, so lastFolder() can be read
        // straight after. chooseImport() needs a QTRY on the call count first.
        const auto choose = [](FileChooserRequest request) { FilePicker::choose(std::move(request), [](QList<QUrl>) {}); };

        // Nothing picked yet: the kind's XDG folder; cancelling remembers nothing.
        QObject context;
        FilePicker::chooseImport(&context, [](std::optional<QUrl>) {});
        QTRY_COMPARE(FilePicker::calls().size(), 1);
        QCOMPARE(lastFolder(), music);
        choose(MacLectureMaterialsPanelModel::pickerRequest());
        QCOMPARE(lastFolder(), documents);

        // A recording picked from another folder: audio opens there next, files stay in documents.
        answer = {QUrl::fromLocalFile(temp.path(u"meetings/standup.m4a"_s))};
        choose(audio());
        answer = {};
        FilePicker::chooseImport(&context, [](std::optional<QUrl>) {});
        // The fourth call: import, materials, the audio pick, and this import.
        QTRY_COMPARE(FilePicker::calls().size(), 4);
        QCOMPARE(lastFolder(), temp.path(u"meetings"_s));
        choose(MacLectureMaterialsPanelModel::pickerRequest());
        QCOMPARE(lastFolder(), documents);
        answer = {QUrl::fromLocalFile(temp.path(u"week 3/slides.pdf"_s))};
        choose(MacLectureMaterialsPanelModel::pickerRequest());
        answer = {};
        choose(MacLectureMaterialsPanelModel::pickerRequest());
        QCOMPARE(lastFolder(), temp.path(u"week 3"_s));

        // The screen's own folder is kept, and a pick from it is not the kind's last folder.
        FileChooserRequest photos;
        photos.folder = temp.path(u"home"_s);
        answer = {QUrl::fromLocalFile(temp.path(u"home/photo.jpg"_s))};
        choose(photos);
        QCOMPARE(lastFolder(), temp.path(u"home"_s));
        answer = {};
        // A default request is of the same kind as the materials picker, so it must still open in
        // "week 3" and not in the folder of the photo.
        choose(FileChooserRequest{});
        QCOMPARE(lastFolder(), temp.path(u"week 3"_s));

        // The last folder is gone: the XDG folder again.
        QVERIFY(QDir(temp.path(u"meetings"_s)).removeRecursively());
        choose(audio());
        QCOMPARE(lastFolder(), music);
    }
};

QTEST_MAIN(TestFilePickers)
#include "tst_filepickers.moc"
