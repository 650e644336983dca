// Which plugin files a module's qmldir names under an import folder, read from folders made for
// each case; and that every Qt module the first screens import has its plugin where Qt's QML
// folder keeps it, so the start's preload loads each of them.
#include "app/QmlWarmUp.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

class TestQmlWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void pluginFiles_data()
    {
        QTest::addColumn<QString>("qmldir");
        QTest::addColumn<QStringList>("files");    // made beside the qmldir
        QTest::addColumn<QStringList>("expected"); // relative to the module's folder
        QTest::newRow("plugin") << "module A.B\nplugin abplugin\nclassname X\n" << QStringList{"libabplugin.so"}
                                << QStringList{"libabplugin.so"};
        QTest::newRow("optional plugin") << "module A.B\noptional plugin abplugin\n" << QStringList{"libabplugin.so"}
                                         << QStringList{"libabplugin.so"};
        QTest::newRow("named but not there") << "module A.B\nplugin abplugin\n" << QStringList() << QStringList();
        QTest::newRow("no plugin line") << "module A.B\nlinktarget abplugin\nT 1.0 T.qml\n"
                                        << QStringList{"libabplugin.so"} << QStringList();
        QTest::newRow("no qmldir") << "" << QStringList{"libabplugin.so"} << QStringList();
    }
    void pluginFiles()
    {
        QFETCH(QString, qmldir);
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("A/B"));
        QVERIFY(QDir().mkpath(folder));
        if (!qmldir.isEmpty()) {
            QFile f(folder + QStringLiteral("/qmldir"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(qmldir.toUtf8());
        }
        for (const QString &name : files) {
            QFile f(folder + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList wanted;
        for (const QString &name : expected)
            wanted << folder + QLatin1Char('/') + name;
        QCOMPARE(QmlWarmUp::pluginFiles(root.path(), {QStringLiteral("A.B"), QStringLiteral("C.D")}), wanted);
    }

    void everyFirstScreenModuleHasItsPlugin()
    {
        for (const bool signedIn : {false, true}) {
            const QStringList modules = QmlWarmUp::firstScreenModules(signedIn);
            const QStringList files = QmlWarmUp::pluginFiles(QLibraryInfo::path(QLibraryInfo::QmlImportsPath), modules);
            QCOMPARE(files.size(), modules.size());
        }
    }
};

QTEST_GUILESS_MAIN(TestQmlWarmUp)
#include "tst_qmlwarmup.moc"
