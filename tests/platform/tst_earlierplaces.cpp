// What earlier versions kept in doubled folders (<root>/Tovrin/Tovrin), the list cache in the
// data folder and the autostart entry under the old desktop id moves once to today's places.
#include "platform/Folders.h"
#include "platform/LoginItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns false if the file can't be opened or is written short, so the QVERIFY around each call
// stops a test whose setup failed.
bool writeFile(const QString &path, const QByteArray &content)
{
    // QFile::open does not create missing folders, so the parents have to exist first. mkpath
    // leaves a folder that is already there as it is, including its permissions.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The marker keeps a missing file from comparing equal to an empty one, and it shows up in the
// QCOMPARE message.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds a set of folders under one root that differs from another set just by its tail, so the
// earlier and the present places share their config, data and cache parents. The temporary folder
// is derived from caches and must be set after it.
Folders layout(const QString &root, const QString &tail)
{
    Folders f;
    f.config = root + QStringLiteral("/config") + tail;
    f.applicationSupport = root + QStringLiteral("/data") + tail;
    f.caches = root + QStringLiteral("/cache") + tail;
    f.temporary = f.caches + QStringLiteral("/tmp");
    return f;
}

} // namespace

class TestEarlierPlaces : public QObject
{
    Q_OBJECT
private slots:
    void foldersMoveOnceAndNothingIsLost()
    {
        QTemporaryDir root;
        const Folders earlier = layout(root.path(), QStringLiteral("/Tovrin/Tovrin"));
        const Folders now = layout(root.path(), QStringLiteral("/app.tovrin.Tovrin"));
        // Made before any file is written into it: writeFile would create the folder with default
        // permissions, and the check after the move expects owner-only access to have survived.
        QVERIFY(Folders::makePrivateDir(earlier.applicationSupport + QStringLiteral("/Recordings")));
        QVERIFY(writeFile(earlier.config + QStringLiteral("/defaults.ini"), "signedIn=true\n"));
        // QDir listings leave out hidden entries unless asked for them, so a dot file shows
        // whether the move takes everything.
        QVERIFY(writeFile(earlier.config + QStringLiteral("/.hidden"), "kept"));
        QVERIFY(writeFile(earlier.applicationSupport + QStringLiteral("/Recordings/a/mic.caf"), "audio"));
        // The list cache starts in the data folder but must end up under caches, so it does not
        // follow the rest of the data folder.
        QVERIFY(writeFile(earlier.applicationSupport + QStringLiteral("/ListCache/CACHEDIR.TAG"), "Signature: x\n"));
        QVERIFY(writeFile(earlier.applicationSupport + QStringLiteral("/ListCache/sessions.json"), "[1]"));
        QVERIFY(writeFile(earlier.caches + QStringLiteral("/TovrinResponses/r"), "reply"));
        // Today's places already hold a file of their own (a bundle.ini the user put there, a
        // defaults file of the same name): those are kept, the earlier one stays where it was.
        QVERIFY(writeFile(now.config + QStringLiteral("/bundle.ini"), "TovrinBackendURL=https://mine.example\n"));
        // The same relative path now exists in both cache folders with different content: "reply"
        // in the earlier one, "newer" in the present one.
        QVERIFY(writeFile(now.caches + QStringLiteral("/TovrinResponses/r"), "newer"));

        // The result is true although the clashing file stays behind; a kept file does not count
        // as a failed move.
        QVERIFY(Folders::moveFromEarlierPlaces(earlier, now));

        QCOMPARE(readFile(now.config + QStringLiteral("/defaults.ini")), QByteArray("signedIn=true\n"));
        QCOMPARE(readFile(now.config + QStringLiteral("/.hidden")), QByteArray("kept"));
        QCOMPARE(readFile(now.config + QStringLiteral("/bundle.ini")), QByteArray("TovrinBackendURL=https://mine.example\n"));
        QCOMPARE(readFile(now.applicationSupport + QStringLiteral("/Recordings/a/mic.caf")), QByteArray("audio"));
        // Still private to the user (owner, group and others' bits).
        QCOMPARE(int(QFileInfo(now.applicationSupport + QStringLiteral("/Recordings")).permissions() & 0x7077),
                 int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The list cache, with its backup-exclusion tag, is with the caches now.
        QCOMPARE(readFile(now.caches + QStringLiteral("/ListCache/CACHEDIR.TAG")), QByteArray("Signature: x\n"));
        QCOMPARE(readFile(now.caches + QStringLiteral("/ListCache/sessions.json")), QByteArray("[1]"));
        // The list cache must not also be carried along with the data folder it used to be in.
        QVERIFY(!QFileInfo::exists(now.applicationSupport + QStringLiteral("/ListCache")));
        QCOMPARE(readFile(now.caches + QStringLiteral("/TovrinResponses/r")), QByteArray("newer"));
        QCOMPARE(readFile(earlier.caches + QStringLiteral("/TovrinResponses/r")), QByteArray("reply"));

        // Emptied folders and their organisation folder are gone; the one still holding a file stays.
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("config/Tovrin"))));
        // This is the outer of the two doubled levels, so its absence shows that both the inner
        // folder and its parent were removed.
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("data/Tovrin"))));
        QVERIFY(QFileInfo::exists(earlier.caches));

        // Once: a second start changes nothing.
        QVERIFY(Folders::moveFromEarlierPlaces(earlier, now));
        // The second call still finds the clashing file in the earlier cache folder. It must
        // report success again and leave the moved files as they were.
        QCOMPARE(readFile(now.config + QStringLiteral("/defaults.ini")), QByteArray("signedIn=true\n"));
        QCOMPARE(readFile(now.caches + QStringLiteral("/ListCache/sessions.json")), QByteArray("[1]"));
    }

    // A first start ever: nothing earlier, nothing made.
    void nothingEarlier()
    {
        QTemporaryDir root;
        const Folders now = layout(root.path(), QStringLiteral("/app.tovrin.Tovrin"));
        QVERIFY(Folders::moveFromEarlierPlaces(layout(root.path(), QStringLiteral("/Tovrin/Tovrin")), now));
        // Neither the new folders nor their config, data and cache parents may appear under the
        // root.
        QCOMPARE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    void standardFoldersAreOneLevelUnderEachRoot()
    {
        const Folders f = Folders::standard();
        // fileName() gives the last component of the path, so each folder must end in the
        // application id.
        for (const QString &folder : {f.config, f.applicationSupport, f.caches})
            QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("app.tovrin.Tovrin"));
        // The appended slash makes the prefix end at a folder boundary; a sibling folder whose
        // name merely starts the same way would not match.
        QVERIFY(f.caches.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/'));
    }

    void autostartEntryTakesTheNewName_data()
    {
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<bool>("adopted");
        QTest::addColumn<bool>("enabled");
        // The last line marks the entry as the application's own. The icon carries the earlier
        // name, which adoption has to rewrite.
        const QByteArray ours = "[Desktop Entry]\nType=Application\nName=Tovrin\nExec=/usr/bin/tovrin\nIcon=tovrin\n"
                                "X-Tovrin-LoginItem=true\n";
        QTest::newRow("ours, on") << ours + "X-GNOME-Autostart-enabled=true\n" << true << true;
        // An entry the desktop has disabled is still adopted, and it must stay disabled under its
        // new name.
        QTest::newRow("ours, switched off by the desktop")
            << ours + "X-GNOME-Autostart-enabled=false\n" << true << false;
        // Without the marker line the entry is left alone, even though its file has the earlier
        // name.
        QTest::newRow("someone else's") << QByteArray("[Desktop Entry]\nType=Application\nExec=other\n") << false << false;
    }
    void autostartEntryTakesTheNewName()
    {
        QFETCH(QByteArray, earlier);
        QFETCH(bool, adopted);
        QFETCH(bool, enabled);
        QTemporaryDir home;
        const QString earlierPath = home.filePath(QStringLiteral("autostart/tovrin.desktop"));
        QVERIFY(writeFile(earlierPath, earlier));
        XdgAutostartLoginItem item(home.path(), QStringLiteral("app.tovrin.Tovrin"), QStringLiteral("/usr/bin/tovrin"));
        item.adoptEarlierEntry(QStringLiteral("tovrin"));
        QCOMPARE(QFileInfo::exists(item.filePath()), adopted);
        // Exactly one of the two files may exist afterwards: adoption removes the old entry, and a
        // refusal leaves it in place.
        QCOMPARE(QFileInfo::exists(earlierPath), !adopted);
        // Comparing booleans lets any status other than enabled pass for the rows that expect
        // false.
        QCOMPARE(item.status() == LoginItem::Status::enabled, enabled);
        // The newlines on both sides of the searched text make it match a whole line, so the
        // earlier icon name can't satisfy it.
        if (adopted)
            QVERIFY(readFile(item.filePath()).contains("\nIcon=app.tovrin.Tovrin\n"));
    }
};

QTEST_GUILESS_MAIN(TestEarlierPlaces)
#include "tst_earlierplaces.moc"
