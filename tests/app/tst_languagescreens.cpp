// The home view's remainders offscreen: the content-language button over the home tab, its
// menu open and a choice stored on the account; the tutor page and its end; the dashboard's
// "Upload audio" through the purpose sheet and the file picker to the import. Screenshots go
// to <build>/screenshots/app-home-<state>.png.

#include "FakeAccount.h"
#include "account/AccountProfileSync.h"
#include "ScreenHarness.h"
#include "account/AccountStore.h"
#include "app/AppServices.h"
#include "app/home/HomeCapture.h"
#include "backend/NativeCaptureError.h"
#include "app/home/HomeViewModel.h"
#include "app/shell/TovrinMacSidebarModel.h"
#include "design/TovrinClick.h"
#include "navigation/Navigator.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/SecretStore.h"
#include "services/FilePicker.h"

#include <QProcessEnvironment>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>

class TestLanguageScreens : public QObject
{
    Q_OBJECT

    // An account store with no service behind it.
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    MemorySecretStore secrets;
    ManualClock clock;
    std::unique_ptr<BundleInfo> bundle;
    std::unique_ptr<AccountStore> store;

    FakeAccount account;
    Navigator navigator;
    std::unique_ptr<HomeCapture> capture;
    QStringList imports; // the files the capture handed to the backend
    std::unique_ptr<HomeViewModel> model;
    ScreenHarness screens{QStringLiteral("app")};
    int clicks = 0;

    bool press(const QString &name)
    {
        QQuickItem *item = screens.find(name);
        return item && screens.click(item);
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.ini")));
        bundle = std::make_unique<BundleInfo>(dir.filePath(QStringLiteral("none.ini")), QProcessEnvironment());
        AccountStoreDependencies deps;
        deps.bundle = bundle.get();
        deps.secrets = &secrets;
        deps.clock = &clock;
        deps.defaults = defaults.get();
        store = std::make_unique<AccountStore>(deps);
        AppServices::shared().setAccountStore(store.get());
        TovrinClick::setPlayer([this] { ++clicks; });
        // The tutor page without a web engine.
        AppServices::shared().setTutorDependencies([](AccountSession *signedIn) {
            MacTutorPageModel::Dependencies deps = MacTutorPageModel::Dependencies::standard(signedIn);
            deps.webViewSource = QUrl();
            return deps;
        });
        TovrinMacSidebarModel::setApplicationDependencies([this] {
            TovrinMacSidebarModel::Dependencies d;
            d.navigator = &navigator;
            return d;
        });
    }
    void cleanupTestCase()
    {
        TovrinClick::setPlayer({});
        AppServices::shared().setTutorDependencies({});
        AppServices::shared().setAccountStore(nullptr);
    }
    void init()
    {
        account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));
        HomeCapture::Dependencies captureDeps;
        captureDeps.account = &account;
        captureDeps.mediaDurationMs = [](QString) -> QCoro::Task<double> { co_return 60000.0; };
        captureDeps.beginCapture = [this](bool, QString filePath, QString, QString, qint64, QString,
                                          NativeCapturePurpose, NativeAudioOrigin) -> QCoro::Task<NativeCaptureResult> {
            imports << filePath;
            throw NativeCaptureError::server(QStringLiteral("Not here."));
            co_return NativeCaptureResult{};
        };
        capture = std::make_unique<HomeCapture>(captureDeps);
        imports.clear();
        HomeViewModel::Dependencies deps;
        deps.navigator = &navigator;
        deps.account = &account;
        deps.capture = capture.get();
        model = std::make_unique<HomeViewModel>(deps);
        QVERIFY(screens.load(QStringLiteral("Tovrin.App"), QStringLiteral("HomeView"),
                             {{QStringLiteral("navigator"), QVariant::fromValue<QObject *>(&navigator)},
                              {QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get())},
                              {QStringLiteral("loadsInbox"), false}},
                             {1320, 880}));
    }
    void cleanup()
    {
        QVERIFY2(screens.reset(), "warnings while showing the screen (listed above)");
        model.reset();
        capture.reset();
        navigator.reset();
        FilePicker::setFake({});
    }

    void languageButtonAndMenu()
    {
        QTRY_VERIFY(screens.isShown(QStringLiteral("languageButton")));
        QVERIFY(screens.screenshot(QStringLiteral("home-language-button")));
        // The closed menu has no rows yet: the languages' own names need the fonts of five more
        // scripts, which the home screen would otherwise load before its first frame.
        QVERIFY(!screens.find(QStringLiteral("language-hi")));

        QVERIFY(press(QStringLiteral("languageButton")));
        QTRY_VERIFY(screens.isShown(QStringLiteral("contentLanguageMenu")));
        QCOMPARE(clicks, 1);
        // The language of the recording is in force: its row carries the mark.
        QCOMPARE(screens.find(QStringLiteral("languageCheck"),
                              screens.find(QStringLiteral("language-recording")))->opacity(), 1.0);
        QCOMPARE(screens.find(QStringLiteral("languageCheck"), screens.find(QStringLiteral("language-de")))->opacity(),
                 0.0);
        QVERIFY(screens.screenshot(QStringLiteral("home-language-menu")));

        QVERIFY(press(QStringLiteral("language-de")));
        QCOMPARE(clicks, 2);
        QCOMPARE(store->preferences().contentLanguage, QStringLiteral("de"));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("contentLanguageMenu")));

        // Opened again, the new language carries the mark.
        QVERIFY(press(QStringLiteral("languageButton")));
        QTRY_VERIFY(screens.isShown(QStringLiteral("contentLanguageMenu")));
        QCOMPARE(screens.find(QStringLiteral("languageCheck"), screens.find(QStringLiteral("language-de")))->opacity(),
                 1.0);
        QVERIFY(press(QStringLiteral("languageButton")));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("contentLanguageMenu")));

        // Only over the home tab.
        model->select(AppTab::Projects);
        QTRY_VERIFY(!screens.isShown(QStringLiteral("languageButton")));
        store->profileSync().setContentLanguage(QString());
    }

    // "Upload audio" on the dashboard: signed out, the sign-in alert and the same status line,
    // nothing picked; signed in, the purpose sheet, then the picker's chooser, then the import.
    void dashboardUploadAsksForSignInThenPicksAndImports()
    {
        QTemporaryDir files;
        const QString file = files.filePath(QStringLiteral("talk.m4a"));
        QFile audio(file);
        QVERIFY(audio.open(QIODevice::WriteOnly) && audio.write(QByteArray(2048, 'a')) == 2048);
        audio.close();
        FilePicker::clearCalls();
        FilePicker::setFake([file](const FileChooserRequest &) { return QList<QUrl>{QUrl::fromLocalFile(file)}; });

        account.signOut();
        QTRY_VERIFY(screens.isShown(QStringLiteral("uploadAudioCard")));
        QVERIFY(press(QStringLiteral("uploadAudioCard")));
        QTRY_VERIFY(screens.isShown(QStringLiteral("signInRequiredMessage")));
        QCOMPARE(capture->signInRequiredMessage(), QStringLiteral("Sign in before uploading audio."));
        QCOMPARE(capture->captureStatusText(), QStringLiteral("Sign in before uploading audio."));
        QCOMPARE(capture->captureActionText(), QString());
        QVERIFY(press(QStringLiteral("signInRequiredCancel")));
        QTRY_VERIFY(!screens.isShown(QStringLiteral("signInRequiredMessage")));

        account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));
        QVERIFY(press(QStringLiteral("uploadAudioCard")));
        QTRY_VERIFY(screens.isShown(QStringLiteral("capturePurposeSheet")));
        QCOMPARE(capture->captureActionText(), QStringLiteral("upload"));
        QVERIFY(press(QStringLiteral("capture-purpose-meeting")));
        QTRY_COMPARE(imports, QStringList{file});
        QCOMPARE(FilePicker::calls().size(), 1);
        QTRY_COMPARE(capture->captureStatusText(), QStringLiteral("Not here."));
    }

    void tutorPageEnds()
    {
        model->setShowTutor(true);
        QTRY_VERIFY(screens.isShown(QStringLiteral("tutorTitle")));
        QVERIFY(!screens.isShown(QStringLiteral("standInBack")));
        // The page's end leaves the tutor destination.
        QVERIFY(QMetaObject::invokeMethod(screens.find(QStringLiteral("tutorPage")), "ended"));
        QVERIFY(!model->showTutor());
        QTRY_VERIFY(!screens.isShown(QStringLiteral("tutorTitle")));

        // A tutor session shows the tutor page too and ends by clearing the selected session.
        SessionRowData row;
        row.id = QStringLiteral("tutor-abc");
        row.title = QStringLiteral("Tutor session");
        model->setSelectedSession(row);
        QTRY_VERIFY(screens.isShown(QStringLiteral("tutorTitle")));
        QVERIFY(QMetaObject::invokeMethod(screens.find(QStringLiteral("tutorPage")), "ended"));
        QVERIFY(!model->selectedSession());
    }
};

QTEST_MAIN(TestLanguageScreens)
#include "tst_languagescreens.moc"
