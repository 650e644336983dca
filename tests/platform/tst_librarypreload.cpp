// Preloading shared libraries on a thread of their own: a real Qt plugin is loaded (the loader
// has it when the thread is done), a missing file and a file that is no library are passed over.
#include "platform/LibraryPreload.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>

class TestLibraryPreload : public QObject
{
    Q_OBJECT

private slots:
    void loadsWhatIsThereAndPassesOverTheRest()
    {
        const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats/libqgif.so");
        QVERIFY2(QFile::exists(plugin), qPrintable(plugin));
        const QByteArray path = plugin.toLocal8Bit();
        QVERIFY2(!dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD), "loaded before the preload");

        QTemporaryDir dir;
        QFile notALibrary(dir.filePath(QStringLiteral("libnot.so")));
        QVERIFY(notALibrary.open(QIODevice::WriteOnly));
        notALibrary.write("not an ELF file\n");
        notALibrary.close();

        LibraryPreload preload({dir.filePath(QStringLiteral("libmissing.so")), notALibrary.fileName(), plugin});
        preload.wait();
        QCOMPARE(preload.loadedCount(), 1);
        QVERIFY(dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD));
    }
};

QTEST_GUILESS_MAIN(TestLibraryPreload)
#include "tst_librarypreload.moc"
