// The roads from outside the screens into the navigator: a finished recording's session, a
// transcript time or a slide link in an answer, the end of the account, and the settings.
#include "FakeAccount.h"
#include "services/MacSettings.h"
#include "app/NavigationRoutes.h"
#include "backend/stores/NativeSessionStore.h"
#include "design/NotificationCenter.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "recorder/RecordingLibrary.h"
#include "support/FakeServer.h"
#include "support/TempFolders.h"
#include "uploads/AppModel.h"

#include <QFile>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {

struct Fixture
{
    TempFolders temp;
    ManualClock clock;
    Defaults defaults{temp.path("defaults.ini")};
    RecordingLibrary library{temp.path("Recordings")};
    NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
    FakeServer server;
    CaptureUploader uploader{server.baseUrl()};
    FakeAccount account;
    std::unique_ptr<AppModel> model;
    Navigator navigator;
    NotificationCenter &notices = NotificationCenter::shared();

    Fixture()
    {
        // The save itself is not looked at here: the server keeps it waiting.
        server.on("POST", "/api/uploads/complete", FakeReply::withStatus(503));
        uploader.sleeper = [](double, CaptureUploadCancel) -> QCoro::Task<> { co_return; };
        account.signIn("user-1", "tok", "a@example.com");
        account.displayName = "A";
        sessions.setAccount(&account);
        AppModel::Dependencies deps;
        deps.library = &library;
        deps.uploader = &uploader;
        deps.sessions = &sessions;
        deps.clock = &clock;
        deps.backendURL = QUrl("https://tovrin.example/app");
        deps.account = &account;
        deps.jitter = [] { return 1.0; };
        model = std::make_unique<AppModel>(deps);
        NavigationRoutes::connect(navigator, *model, notices);
    }

    RecordingManifest finishRecording()
    {
        RecordingManifest m(QUuid::createUuid().toString(QUuid::WithoutBraces), RecordingMode::microphone, false,
                            "Planning", clock.now(), "user-1", "a@example.com");
        m.state = RecordingState::ready;
        m.durationMs = 5000;
        library.create(m);
        QFile audio(library.audioURL(m.id));
        audio.open(QIODevice::WriteOnly);
        audio.write(QByteArray(4096, 'x'));
        audio.close();
        model->recordingFinished(m);
        return m;
    }
};

} // namespace

class TestNavigationRoutes : public QObject
{
    Q_OBJECT
private slots:
    // A finished recording replaces what was open with its session, and the request is taken
    // whether or not it opens; the tutor and its sessions are never interrupted.
    void finishedRecording_data()
    {
        QTest::addColumn<Destination>("shown");
        QTest::addColumn<bool>("opens");
        QTest::newRow("home") << Destination() << true;
        QTest::newRow("a project") << Destination::project("p1") << true;
        QTest::newRow("another session") << Destination::session("s9") << true;
        QTest::newRow("the tutor") << Destination::of(Destination::Kind::Tutor) << false;
        QTest::newRow("a tutor session") << Destination::session("tutor-7") << false;
    }
    void finishedRecording()
    {
        QFETCH(Destination, shown);
        QFETCH(bool, opens);
        Fixture f;
        f.navigator.open(shown);
        f.navigator.open(shown); // shown twice: still one page
        const QList<Destination> before = f.navigator.stack();
        const RecordingManifest m = f.finishRecording();
        QVERIFY(!f.model->recordingToOpen());
        if (!opens) {
            QCOMPARE(f.navigator.stack(), before);
            return;
        }
        QCOMPARE(f.navigator.depth(), 2);
        const Destination opened = f.navigator.current();
        QCOMPARE(opened.kind, Destination::Kind::Session);
        QCOMPARE(opened.id, "native-session-" + m.captureId);
        QCOMPARE(opened.title, QString("Planning"));
    }

    void signOutLeavesHome()
    {
        Fixture f;
        f.finishRecording();
        f.navigator.open(Destination::project("p1"));
        QCOMPARE(f.navigator.depth(), 3);
        f.account.signOut();
        f.model->accountChanged();
        QCOMPARE(f.navigator.depth(), 1);
    }

    // A time in an answer opens its session's transcript at that time; when that session is on
    // show it only takes the new time. The project and class screens open it themselves: the
    // route pushes nothing over them.
    void transcriptTime()
    {
        Fixture f;
        QSignalSpy reopened(&f.navigator, &Navigator::reopened);
        f.navigator.open(Destination::session("s1", {}, "Kickoff"));
        emit f.notices.transcriptTimeLinkTapped(TranscriptJump::make("s1", 75.5));
        QCOMPARE(f.navigator.depth(), 2);
        QCOMPARE(reopened.count(), 1);
        Destination shown = f.navigator.current();
        QCOMPARE(shown.tab, QString("Transcript"));
        QCOMPARE(shown.timeOffset, std::optional<double>(75.5));
        QCOMPARE(shown.title, QString("Kickoff"));

        f.navigator.open(Destination::project("p1"));
        emit f.notices.transcriptTimeLinkTapped(TranscriptJump::make("s2", 3));
        QCOMPARE(f.navigator.depth(), 3);
        QCOMPARE(f.navigator.current().kind, Destination::Kind::Project);
        f.navigator.open(Destination::of(Destination::Kind::Class, "c1")); // in the project's place
        emit f.notices.transcriptTimeLinkTapped(TranscriptJump::make("s2", 3));
        QCOMPARE(f.navigator.depth(), 3);
        QCOMPARE(f.navigator.current().kind, Destination::Kind::Class);

        // From another screen (the calendar) the session is pushed, in place of the one below.
        f.navigator.open(Destination::of(Destination::Kind::Calendar));
        emit f.notices.transcriptTimeLinkTapped(TranscriptJump::make("s2", 3));
        QCOMPARE(f.navigator.depth(), 4);
        shown = f.navigator.current();
        QCOMPARE(shown.kind, Destination::Kind::Session);
        QCOMPARE(shown.id, QString("s2"));
        QCOMPARE(shown.timeOffset, std::optional<double>(3));
    }

    // A slide link opens its lecture's session, but not over a project or class screen.
    void slideLinkOpensTheLecturesSession()
    {
        Fixture f;
        f.navigator.open(Destination::session("lec-1"));
        LectureSlideLink link;
        link.sessionId = "lec-1";
        link.documentId = "d1";
        link.page = 4;
        LectureSlideNavigator::open(link);
        QCOMPARE(f.navigator.depth(), 2); // already on show
        link.sessionId = "lec-2";
        LectureSlideNavigator::open(link);
        QCOMPARE(f.navigator.depth(), 2); // in the other session's place
        QCOMPARE(f.navigator.current().id, QString("lec-2"));

        // Over a project or class screen the page's own side panel takes the link.
        f.navigator.open(Destination::project("p1"));
        link.sessionId = "lec-3";
        LectureSlideNavigator::open(link);
        QCOMPARE(f.navigator.depth(), 3);
        QCOMPARE(f.navigator.current().kind, Destination::Kind::Project);
        f.navigator.open(Destination::of(Destination::Kind::Class, "c1"));
        LectureSlideNavigator::open(link);
        QCOMPARE(f.navigator.depth(), 3);
        QCOMPARE(f.navigator.current().kind, Destination::Kind::Class);
        // A lecture is its class page at that lecture: its thumbnails open in that page's panel.
        Destination lecture = Destination::of(Destination::Kind::Lecture, "lec-3");
        lecture.parentId = "c1";
        f.navigator.open(lecture);
        LectureSlideNavigator::open(link);
        QCOMPARE(f.navigator.depth(), 3);
        QCOMPARE(f.navigator.current().kind, Destination::Kind::Lecture);
    }

    void settingsPageOpensThePanel_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("named page") << "notifications";
        QTest::newRow("no page: the last one") << "";
        QTest::newRow("unknown page: the last one") << "billing";
    }
    void settingsPageOpensThePanel()
    {
        QFETCH(QString, page);
        Fixture f;
        MacSettings &settings = MacSettings::shared();
        settings.setOpen(false);
        f.navigator.open(Destination::project("p1"));
        f.navigator.open(Destination::of(Destination::Kind::SettingsPage, page));
        QVERIFY(settings.isOpen());
        QCOMPARE(settings.page(), MacSettingsPage::notifications);
        QCOMPARE(f.navigator.depth(), 2);
    }
};

QTEST_MAIN(TestNavigationRoutes)
#include "tst_navigationroutes.moc"
