// The names the application goes by: "Tovrin" where a person reads it (the accessibility
// bus's application, which is also the tray item's title), the id where the desktop matches it,
// and the folders still one under each XDG root named by the id.
#include "platform/AppId.h"
#include "platform/AppIdentity.h"
#include "platform/Folders.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestAppIdentity : public QObject
{
    Q_OBJECT
private slots:
    void nameForPeopleIdForTheDesktop()
    {
        AppIdentity::apply();
        QCOMPARE(QGuiApplication::applicationName(), QStringLiteral("Tovrin"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Tovrin"));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(TOVRIN_APP_ID));
        // What a screen reader announces for the application.
        QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(application);
        QCOMPARE(application->role(), QAccessible::Application);
        QCOMPARE(application->text(QAccessible::Name), QStringLiteral("Tovrin"));
    }

    void foldersKeepTheId()
    {
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        AppIdentity::apply();
        const Folders folders = Folders::standard();
        const QString id = QStringLiteral("/" TOVRIN_APP_ID);
        QCOMPARE(folders.applicationSupport, home.filePath(QStringLiteral("data")) + id);
        QCOMPARE(folders.caches, home.filePath(QStringLiteral("cache")) + id);
        QCOMPARE(folders.temporary, home.filePath(QStringLiteral("cache")) + id + QStringLiteral("/tmp"));
        QCOMPARE(folders.config, home.filePath(QStringLiteral("config")) + id);
    }
};

QTEST_MAIN(TestAppIdentity)
#include "tst_appidentity.moc"
