// The signed-in window at rest draws nothing: its frames are counted over 2 s once it has
// settled. With nothing moving there are none; a session still processing in the sidebar (its
// spinner turning) costs at most ten frames a second. A loaded machine draws fewer frames, never
// more, so the bounds hold under load.

#include "ScreenHarness.h"
#include "ShellScreensFixture.h"

#include "navigation/Destination.h"

#include <QJsonArray>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

class TestIdleFrames : public QObject
{
    Q_OBJECT

    ScreenHarness screens{QStringLiteral("app")};

    std::unique_ptr<ShellScreensFixture> shell;

    // A demo-like list: meetings and lectures over the last weeks, summarised, none of them new;
    // with `processing`, the newest is a meeting recorded a minute ago whose summary is not back.
    static QList<NativeSessionRecord> sessionList(bool processing)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<NativeSessionRecord> list;
        if (processing)
            list << NativeSessionRecord::fromBackendSession(QJsonObject{
                {"id", "fresh"}, {"title", "Design review"}, {"ownerUserId", "me"},
                {"createdAt", now.addSecs(-60).toString(Qt::ISODate)},
                {"transcript", "We looked at the new layout."}});
        for (int i = 0; i < 12; ++i)
            list << NativeSessionRecord::fromBackendSession(QJsonObject{
                {"id", QStringLiteral("s%1").arg(i)},
                {"title", QStringLiteral("Weekly planning %1").arg(i)},
                {"ownerUserId", "me"},
                {"type", i % 3 == 0 ? "lecture" : "meeting"},
                {"createdAt", now.addDays(-2 - i).toString(Qt::ISODate)},
                {"transcript", "We agreed on the plan."},
                {"insights", QJsonObject{{"summary", QJsonArray{"The plan is agreed."}}}}});
        return list;
    }

    bool showShell(bool processing)
    {
        shell.reset();
        ShellScreensFixture::Options options; // at the real time: the list is relative to it
        options.sessions = sessionList(processing);
        shell = std::make_unique<ShellScreensFixture>(std::move(options));
        return shell->show(screens);
    }

    // Frames drawn over 2 s, after the window has had 1.5 s to settle (entrances, fades).
    static int framesAtRest(QQuickWindow *window)
    {
        QTest::qWait(1500);
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        QTest::qWait(2000);
        return int(frames.count());
    }
    // Another window takes the focus, as when the user works in another application.
    bool deactivate()
    {
        other = std::make_unique<QWindow>();
        other->resize(100, 100);
        other->show();
        other->requestActivate();
        return QTest::qWaitFor([this] { return !screens.window()->isActive(); }, hangGuardMs);
    }
    std::unique_ptr<QWindow> other;

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        settleSceneGraphBackend();
    }
    void cleanup()
    {
        other.reset();
        const bool clean = screens.reset();
        shell.reset();
        QVERIFY(clean);
    }

    // The window draws when something changes: the harness's window is really rendering.
    void aChangeDrawsAFrame()
    {
        QVERIFY(showShell(false));
        QVERIFY(deactivate());
        QTest::qWait(1500);
        QSignalSpy frames(screens.window(), &QQuickWindow::frameSwapped);
        screens.window()->contentItem()->setOpacity(0.9);
        QTRY_VERIFY(frames.count() > 0);
    }

    // Home with its sessions, none new, in an inactive window: the hidden marks of every row, the
    // tutor button's sparkles (still in an inactive window) and the rest draw nothing.
    void nothingMovingDrawsNothing()
    {
        QVERIFY(showShell(false));
        QVERIFY(screens.find("sessionRow:s0"));
        QVERIFY(deactivate());
        QCOMPARE(framesAtRest(screens.window()), 0);
    }

    // In the active window a page over home (the calendar) leaves nothing moving: the dashboard
    // under it is not shown. Opening the calendar from home builds the stack anew, home under it
    // a new page: the home page shown before goes (later, with the event loop), so it is held
    // by a guarded pointer and the tutor buttons are looked for again once it has gone.
    void aCoveredHomeDrawsNothing()
    {
        QVERIFY(showShell(false));
        const QPointer<QQuickItem> tutorBefore = screens.find("tutorButton");
        QVERIFY(tutorBefore && tutorBefore->isVisible());
        shell->navigator.openAtRoot(Destination::of(Destination::Kind::Calendar));
        QCOMPARE(shell->navigator.depth(), 2);
        QTRY_VERIFY(!tutorBefore || !tutorBefore->isVisible());
        const QList<QQuickItem *> tutors = screens.findAll("tutorButton");
        QVERIFY2(!tutors.isEmpty(), "no home page under the calendar");
        for (QQuickItem *tutor : tutors)
            QVERIFY(!tutor->isVisible());
        QVERIFY(screens.window()->isActive());
        QCOMPARE(framesAtRest(screens.window()), 0);
    }

    // What moves on its own for as long as it is shown (the tutor button's breath on home in
    // the active window, a processing row's spinner) steps on one shared tick of a tenth of a
    // second: together at most 20 frames in 2 s.
    void whatMovesStepsTenTimesASecond_data()
    {
        QTest::addColumn<bool>("processing");
        QTest::addColumn<bool>("active");
        QTest::newRow("home, active window") << false << true;
        QTest::newRow("processing row, inactive window") << true << false;
        QTest::newRow("processing row and home, active window") << true << true;
    }
    void whatMovesStepsTenTimesASecond()
    {
        QFETCH(bool, processing);
        QFETCH(bool, active);
        QVERIFY(showShell(processing));
        if (processing) {
            QQuickItem *row = screens.find("sessionRow:fresh");
            QVERIFY(row);
            QQuickItem *spinner = screens.find("rowProgress", row);
            QVERIFY(spinner && spinner->isVisible());
        }
        if (!active)
            QVERIFY(deactivate());
        QCOMPARE(screens.window()->isActive(), active);
        const int frames = framesAtRest(screens.window());
        QVERIFY2(frames > 0, "nothing moves");
        QVERIFY2(frames <= 20, qPrintable(QStringLiteral("%1 frames in 2 s").arg(frames)));
    }
};

QTEST_MAIN(TestIdleFrames)
#include "tst_idleframes.moc"
