// The sessions page as the shell builds it (its view model and the unsaved recordings card made
// by the app's screen factory over the app's services): a recording kept on this computer shows
// its card above the list, a second one is counted, and the card goes once both are deleted.
// Each state goes to <build>/screenshots/app-sessions-page-<state>.png.
#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "TempFolders.h"

#include "app/AppServices.h"
#include "backend/stores/NativeSessionStore.h"
#include "navigation/Navigator.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "recorder/NativeRecordingInbox.h"
#include "uploads/UnsavedRecordingsCardModel.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTest>

using namespace Qt::StringLiterals;

// The members are declared in the order they depend on each other: the defaults, session store and
// inbox take paths, the clock or the account in their initialisers. Destruction runs the other
// way, so the screens go first and the services go before the stores they were handed by pointer.
class TestSessionsPageScreens : public QObject
{
    Q_OBJECT

    TempFolders temp;
    FakeAccount account;
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone::utc())};
    Defaults defaults{temp.path("defaults.ini")};
    NativeSessionStore sessions{clock, defaults, temp.path("ListCache")};
    NativeRecordingInbox inbox{temp.path("InboxRecordings"), &account, clock};
    Navigator navigator;
    std::unique_ptr<AppServices> services;
    ScreenHarness screens{u"app"_s};

    // A finished in-window recording that waits to be saved.
    QString keep(NativeCapturePurpose purpose, double seconds)
    {
        // The m4a extension matters later, because the closing check counts the files matching
        // *.m4a in the inbox folder.
        const QString path = inbox.makeRecordingURL(NativeRecordingInbox::Kind::recording, u"m4a"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        // The content is 4096 bytes of filler, not audio. The length is the seconds argument
        // passed with the finished recording.
        file.write(QByteArray(4096, 'a'));
        file.close();
        inbox.track(path, purpose);
        inbox.markFinished(NativeAudioRecording::at(path, seconds), purpose);
        // From here on the recording is known by its file name. The release takes it, and so does
        // the delete request made through the card.
        const QString name = QFileInfo(path).fileName();
        inbox.release(name);
        return name;
    }

    bool openPage()
    {
        // The page fills a 900 wide rectangle, wider than its 728 column, so the centring can be
        // measured. The navigator is a required property and has to come with the load.
        return screens.loadQml("import QtQuick\nimport Tovrin.App\n"
                               "Rectangle { width: 900; height: 760; color: \"#f6f4ef\"\n"
                               "  required property var navigator\n"
                               "  SessionsListPage { objectName: \"page\"; anchors.fill: parent;"
                               " navigator: parent.navigator; pageKey: 1 } }",
                               {{u"navigator"_s, QVariant::fromValue<QObject *>(&navigator)}});
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(u"Basic"_s);
        account.signIn(u"user-1"_s, u"token-1"_s, u"a@example.com"_s);
        sessions.setAccount(&account);
        // The list comes from this stub, not a server. Its one session belongs to the signed-in
        // user, began an hour before the manual clock's time and lasts 1,800,000 ms, which is 30
        // minutes.
        sessions.services().loadSessions = [](QString) -> QCoro::Task<QList<NativeSessionRecord>> {
            NativeSessionRecord r;
            r.id = u"s1"_s;
            r.title = u"Weekly sync"_s;
            r.createdAt = u"2026-03-04T09:00:00Z"_s;
            r.updatedAt = r.createdAt;
            r.durationMs = 1'800'000;
            r.ownerUserId = u"user-1"_s;
            r.transcript = u"Speaker 1: notes."_s;
            co_return QList<NativeSessionRecord>{r};
        };
        services = std::make_unique<AppServices>(nullptr);
        services->setAccount(&account);
        services->setSessionStore(&sessions);
        services->setRecordingInbox(&inbox);
        // The account, store and inbox are set before the services become the shared ones, so a
        // page loaded later finds them complete.
        AppServices::setShared(services.get());
    }
    void cleanupTestCase()
    {
        // The screens are reset while the shared services are still in place. Only then is the
        // shared pointer cleared, before the owning member is destroyed.
        QVERIFY2(screens.reset(), "warnings while showing the page (listed above)");
        AppServices::setShared(nullptr);
    }

    void waitingRecordingCard()
    {
        const QString first = keep(NativeCapturePurpose::Meeting, 754);
        QVERIFY(!first.isEmpty());
        QVERIFY(openPage());
        QTRY_VERIFY(screens.isShown(u"unsavedTitle"_s));
        QCOMPARE(screens.find(u"unsavedTitle"_s)->property("text").toString(), u"Unsaved recording"_s);
        // The card sits above the page's sessions, inside the page's centred column.
        QQuickItem *card = screens.find(u"unsavedTitle"_s);
        QQuickItem *page = screens.find(u"page"_s);
        QVERIFY(page);
        const QPointF cardAt = card->mapToItem(page, QPointF(0, 0));
        // With a width of 900 the column runs from (900 - 728) / 2 = 86 to 814. The title must lie
        // between 85.5 and 814.5, half a pixel being left for rounding.
        QVERIFY(cardAt.x() >= (page->width() - 728) / 2 - 0.5);
        QVERIFY(cardAt.x() + card->width() <= (page->width() + 728) / 2 + 0.5);
        QVERIFY(screens.screenshot(u"sessions-page-unsaved"_s));

        // The page is already open here, so the title has to change without a new load.
        const QString second = keep(NativeCapturePurpose::Lecture, 3725);
        QTRY_COMPARE(screens.find(u"unsavedTitle"_s)->property("text").toString(), u"2 unsaved recordings"_s);
        QVERIFY(screens.screenshot(u"sessions-page-unsaved-two"_s));

        // Deleted through the page's card, the recordings and the card go.
        QObject *cardModel = nullptr;
        // The walk climbs from the title through its parents until an item's model property holds
        // the card's model. A missing property or another type converts to null, and the climb
        // goes on.
        for (QQuickItem *item = screens.find(u"unsavedTitle"_s); item && !cardModel; item = item->parentItem()) {
            if (auto *model = item->property("model").value<UnsavedRecordingsCardModel *>())
                cardModel = model;
        }
        QVERIFY(cardModel);
        for (const QString &name : {first, second}) {
            QVERIFY(QMetaObject::invokeMethod(cardModel, "askDelete", Q_ARG(QString, name)));
            QTRY_VERIFY(screens.isShown(u"recordingConfirmTitle"_s));
            QVERIFY(QMetaObject::invokeMethod(cardModel, "confirmDelete"));
            // Deletion is awaited by watching the file, so the second request starts only after
            // the first recording has left the disk.
            QTRY_VERIFY(!QFileInfo::exists(QDir(inbox.directory()).filePath(name)));
        }
        QTRY_VERIFY(!screens.isShown(u"unsavedTitle"_s));
        QVERIFY(QDir(inbox.directory()).entryList({u"*.m4a"_s}, QDir::Files).isEmpty());
        QVERIFY(screens.screenshot(u"sessions-page-saved"_s));
    }
};

QTEST_MAIN(TestSessionsPageScreens)
#include "tst_sessionspagescreens.moc"
