// The home view's remainders offscreen: the content-language button over the home tab, its
// menu open and a choice stored on the account; the tutor page and its end. Screenshots go
// to <build>/screenshots/app-home-<state>.png.
#include "TovrinQmlPlugins.h"

#include "FakeAccount.h"
#include "ScreenHarness.h"
#include "account/AccountStore.h"
#include "app/AppServices.h"
#include "app/TutorScreens.h"
#include "app/home/HomeViewModel.h"
#include "app/shell/TovrinMacSidebarModel.h"
#include "design/TovrinClick.h"
#include "navigation/Navigator.h"
#include "platform/BundleInfo.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/SecretStore.h"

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
        TutorScreens::setDependencies([](AccountSession *signedIn) {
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
        TutorScreens::setDependencies({});
        AppServices::shared().setAccountStore(nullptr);
    }
    void init()
    {
        account.signIn(QStringLiteral("user-1"), QStringLiteral("token-1"), QStringLiteral("a@example.com"));
        HomeViewModel::Dependencies deps;
        deps.navigator = &navigator;
        deps.account = &account;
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
        navigator.reset();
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
        store->setContentLanguage(QString());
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
