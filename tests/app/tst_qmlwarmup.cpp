// Which plugin files a module's qmldir names under an import folder, read from folders made for
// each case; that every Qt module the first screens import has its plugin where Qt's QML folder
// keeps it, so the start's preload loads each of them; and that a module of ours registered
// ahead on another thread is the one an engine's import then uses, not registered again.
#include "app/QmlImportPaths.h"
#include "app/QmlWarmUp.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

void qml_register_types_Tovrin_Design();

namespace {
Qt::HANDLE registeringThread = nullptr;
void noteThread() { registeringThread = QThread::currentThreadId(); }
} // namespace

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

    // Before anything else in this process touches the module: the registration runs on the
    // helper's thread, and the engine's import afterwards takes it as done. Were the types
    // registered again, the name would resolve to the newer registration's id.
    void ownModuleRegisteredAheadIsTheOneImported()
    {
        QCOMPARE(qmlTypeId("Tovrin.Design", 1, 0, "ChatRichTextViewModel"), -1);
        QmlWarmUp::TypesAhead ahead({&noteThread, &qml_register_types_Tovrin_Design});
        ahead.wait();
        QVERIFY(registeringThread && registeringThread != QThread::currentThreadId());
        const int registered = qmlTypeId("Tovrin.Design", 1, 0, "ChatRichTextViewModel");
        QVERIFY(registered >= 0);

        QQmlEngine engine;
        QmlImportPaths::set(engine, QString());
        QQmlComponent component(&engine);
        component.setData("import Tovrin.Design\nChatRichTextViewModel { markdown: \"a\" }\n", QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QObject> made(component.create());
        QVERIFY(made);
        QCOMPARE(made->property("markdown").toString(), QStringLiteral("a"));
        QCOMPARE(qmlTypeId("Tovrin.Design", 1, 0, "ChatRichTextViewModel"), registered);
    }
};

QTEST_GUILESS_MAIN(TestQmlWarmUp)
#include "tst_qmlwarmup.moc"
