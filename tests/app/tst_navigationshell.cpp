// The signed-in shell offscreen: its stack view follows the navigator, a stand-in page shows
// its title and its Back removes only that page, and nothing warns on the way.
#include "TovrinQmlPlugins.h"

#include "navigation/Navigator.h"

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace {

QMutex messagesMutex;
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && !message.contains("does not support")) {
        QMutexLocker lock(&messagesMutex);
        warnings.append(message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TestNavigationShell : public QObject
{
    Q_OBJECT

    QQuickItem *stackView() const { return shell->findChild<QQuickItem *>("navigationStack"); }
    int depth() const { return stackView()->property("depth").toInt(); }
    QQuickItem *shown() const { return stackView()->property("currentItem").value<QQuickItem *>(); }
    QString shownTitle() const
    {
        auto *title = shown()->findChild<QQuickItem *>("standInTitle");
        if (title)
            return title->property("text").toString();
        // A session opens its own screen, titled by the session.
        if (shown()->property("destination").isValid())
            return shown()->property("title").toString();
        return QStringLiteral("<home>");
    }
    // The page's Back, pressed.
    static void pressBack(QQuickItem *page)
    {
        if (auto *sessionBack = page->findChild<QQuickItem *>("sessionBack")) {
            QMetaObject::invokeMethod(sessionBack, "clicked");
            return;
        }
        auto *back = page->findChild<QQuickItem *>("standInBack");
        QVERIFY(back);
        QCOMPARE(back->property("text").toString(), QString("Back"));
        QMetaObject::invokeMethod(back, "clicked");
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> shell;
    Navigator navigator;

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        previousHandler = qInstallMessageHandler(collect);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl("qrc:/Tovrin/App/SignedInPage.qml"));
        window = std::make_unique<QQuickWindow>();
        window->resize(1000, 700);
        shell.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            {{"navigator", QVariant::fromValue<QObject *>(&navigator)}, {"loadsInbox", false}})));
        QVERIFY2(shell, qPrintable(component.errorString()));
        shell->setParentItem(window->contentItem());
        shell->setSize(window->size());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase()
    {
        shell.reset();
        window.reset();
        qInstallMessageHandler(previousHandler);
        QMutexLocker lock(&messagesMutex);
        for (const QString &w : std::as_const(warnings))
            qInfo("unexpected message: %s", qPrintable(w));
        QVERIFY2(warnings.isEmpty(), "warnings while showing the shell (listed above)");
    }

    void followsTheNavigator()
    {
        QVERIFY(stackView());
        QCOMPARE(depth(), 1);
        QCOMPARE(shownTitle(), QString("<home>"));

        navigator.open(Destination::session("s1", {}, "Kickoff"));
        QCOMPARE(depth(), 2);
        QCOMPARE(shownTitle(), QString("Kickoff"));
        QQuickItem *session = shown();
        QTRY_VERIFY(session->isVisible() && session->opacity() == 1 && session->x() == 0);
        const QString file = QStringLiteral(TOVRIN_BINARY_DIR "/screenshots/app-navigation-standin.png");
        QDir().mkpath(QStringLiteral(TOVRIN_BINARY_DIR "/screenshots"));
        const QImage image = window->grabWindow();
        QVERIFY(image.save(file));
        // The page is drawn, not only on the stack: its title's dark pixels, left of the bell.
        bool drawn = false;
        for (int y = 0; y < 60 && !drawn; ++y)
            for (int x = 0; x < 400 && !drawn; ++x)
                drawn = qGray(image.pixel(x, y)) < 100;
        QVERIFY(drawn);

        // Without a title of its own a page is named after its kind.
        navigator.open(Destination::of(Destination::Kind::Calendar));
        QCOMPARE(depth(), 3);
        QCOMPARE(shownTitle(), QString("Calendar"));
        QQuickItem *calendar = shown();

        // The session's Back, pressed late: only its own page goes.
        pressBack(session);
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.current().kind, Destination::Kind::Calendar);
        QTRY_COMPARE(depth(), 2);
        QCOMPARE(shownTitle(), QString("Calendar"));

        pressBack(calendar);
        QCOMPARE(navigator.depth(), 1);
        QTRY_COMPARE(depth(), 1);
        QCOMPARE(shownTitle(), QString("<home>"));
    }

    void rebuildsAndReopens()
    {
        navigator.open(Destination::project("p1"));
        navigator.open(Destination::session("s1"));
        QCOMPARE(depth(), 3);
        navigator.openAtRoot(Destination::project("p2", {}, "Launch"));
        QTRY_COMPARE(depth(), 2);
        QCOMPARE(shownTitle(), QString("Launch"));
        QQuickItem *project = shown();

        // The same project again: the page stays and takes the new title.
        navigator.open(Destination::project("p2", "Files", "Launch plan"));
        QCOMPARE(depth(), 2);
        QCOMPARE(shown(), project);
        QCOMPARE(shownTitle(), QString("Launch plan"));

        navigator.reset();
        QTRY_COMPARE(depth(), 1);
    }
};

QTEST_MAIN(TestNavigationShell)
#include "tst_navigationshell.moc"
