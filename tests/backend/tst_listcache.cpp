/*
 * Runs the list cache against a real temporary folder and a settings file inside it, checking file
 * names, permission bits, whole-file replacement and the hand-over from values kept in Defaults to
 * files. Before each test, init builds a new folder, a new Defaults and a root path that does not
 * exist yet, so the first write has to create it. cache() makes a new DeviceListCache on each
 * call, so a value read back comes from disk or Defaults and not from a member of the object that
 * wrote it.
 */
#include "backend/stores/DeviceListCache.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// A failed stat gives 0, which matches neither 0600 nor 0700, so a missing path fails the mode
// comparisons.
mode_t modeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    return info.st_mode & 0777;
}

} // namespace

class TestListCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Declared after dir, so on destruction it goes first, while its folder still exists.
    std::unique_ptr<Defaults> defaults;
    QString root;

    DeviceListCache cache() { return DeviceListCache(root, defaults.get()); }

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<Defaults>(dir->filePath("config/defaults.ini"));
        // Only a path is built here; three levels are still to be made, which lets a test check
        // the mode of each.
        root = dir->filePath("support/deep/ListCache");
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("session key kept whole") << "vantoq.native.sessions.cache.abcDEF123"
                                                << "vantoq.native.sessions.cache.abcDEF123.json";
        QTest::newRow("slash, colon and space") << "a/b:c d" << "a_b_c_d.json";
        QTest::newRow("dash and underscore kept") << "x-y_z" << "x-y_z.json";
        QTest::newRow("accented letters kept") << "café.Ünïcode" << "café.Ünïcode.json";
        QTest::newRow("other scripts and digits kept") << "日本語٣" << "日本語٣.json";
        QTest::newRow("combining mark kept") << QString("e\u0301") << QString("e\u0301.json");
        // Three scalars but five UTF-16 units (2 + 1 + 2): replacing unit by unit would give five
        // underscores instead of three.
        QTest::newRow("emoji: one underscore per scalar") << QString::fromUtf8("a\U0001F469\u200D\U0001F4BB")
                                                          << "a___.json";
        QTest::newRow("dot-dot cannot climb") << "../../etc" << ".._.._etc.json";
        QTest::newRow("empty key") << "" << ".json";
    }
    void fileNames()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(DeviceListCache::fileName(key), expected);
        // A separator left in the name would make the folder part longer than root.
        QCOMPARE(QFileInfo(cache().filePath(key)).path(), root);
    }

    void writeIsPrivateAndWhole()
    {
        const QString key = "vantoq.native.sessions.cache.user1";
        QVERIFY(cache().write("[1,2,3]", key));
        const QString file = root + "/vantoq.native.sessions.cache.user1.json";
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(modeOf(file), mode_t(0600));
        // Every folder made here is private; the existing temporary folder is left alone.
        QCOMPARE(modeOf(root), mode_t(0700));
        // The parents are checked as well, since setting the mode of the last folder alone would
        // pass the check on root.
        QCOMPARE(modeOf(dir->filePath("support/deep")), mode_t(0700));
        QCOMPARE(modeOf(dir->filePath("support")), mode_t(0700));
        QCOMPARE(*cache().read(key), QByteArray("[1,2,3]"));

        // A rewrite replaces the whole file and stays private; nothing is left beside it.
        QVERIFY(cache().write("[]", key));
        QCOMPARE(*cache().read(key), QByteArray("[]"));
        QCOMPARE(modeOf(file), mode_t(0600));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would show
        // up here.
        QCOMPARE(QDir(root).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"CACHEDIR.TAG", "vantoq.native.sessions.cache.user1.json"}));
        // Backup tools skip the folder.
        QFile tag(root + "/CACHEDIR.TAG");
        QVERIFY(tag.open(QIODevice::ReadOnly));
        QVERIFY(tag.readAll().startsWith("Signature: 8a477f597d28d172789f06886806bc55"));

        QVERIFY(cache().write(QByteArray(), "empty"));
        // An entry of zero bytes is still an entry; only a key with neither file nor old value
        // reads as nothing.
        QCOMPARE(*cache().read("empty"), QByteArray(""));
        QVERIFY(!cache().read("never-written"));
    }

    void oldEntriesAreReadAndDroppedOnWrite()
    {
        const QString key = "vantoq.native.projects.cache.v2.user1";
        defaults->setValue(key, QByteArray("old"));
        // No file exists for the key yet, so the read falls back to Defaults.
        QCOMPARE(*cache().read(key), QByteArray("old"));
        QVERIFY(defaults->contains(key)); // reading never moves it
        QVERIFY(cache().write("new", key));
        QVERIFY(!defaults->contains(key));
        QCOMPARE(*cache().read(key), QByteArray("new"));

        // A value that is not data is no cache entry.
        defaults->setValue("vantoq.native.sessions.cache.text", QString("not data"));
        QVERIFY(!cache().read("vantoq.native.sessions.cache.text"));
    }

    void moveOldEntries()
    {
        const QString moved = "vantoq.native.projects.cache.v2.a";
        const QString shadowed = "vantoq.native.sessions.cache.b";
        const QString otherType = "vantoq.native.projects.cache.v2.c";
        const QString unrelated = "vantoq.native.other.d";
        defaults->setValue(moved, QByteArray("moved"));
        defaults->setValue(shadowed, QByteArray("stale"));
        defaults->setValue(otherType, 42);
        defaults->setValue(unrelated, QByteArray("keep"));
        // This write creates the root folder; QFile::open below would not.
        QVERIFY(cache().write("fresh", "seed"));
        // The file is written directly because cache().write would drop the old value under the
        // same key, leaving nothing to be shadowed.
        QFile existing(cache().filePath(shadowed));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("file wins");
        existing.close();

        cache().moveOldEntries();
        QCOMPARE(*cache().read(moved), QByteArray("moved"));
        QVERIFY(!defaults->contains(moved));
        QCOMPARE(modeOf(cache().filePath(moved)), mode_t(0600));
        // The stale value is dropped without being copied, as the file already holds the newer
        // list.
        QVERIFY(!defaults->contains(shadowed));
        QCOMPARE(*cache().read(shadowed), QByteArray("file wins"));
        QVERIFY(defaults->contains(otherType));
        QVERIFY(!QFileInfo::exists(cache().filePath(otherType)));
        // This value is bytes like the moved one, so it is the key that keeps it in place.
        QVERIFY(defaults->contains(unrelated));
        QVERIFY(!QFileInfo::exists(cache().filePath(unrelated)));
    }

    void removeAllLeavesOldEntries()
    {
        const QString key = "vantoq.native.sessions.cache.z";
        QVERIFY(cache().write("file", key));
        // Set after the write, which would otherwise have removed it.
        defaults->setValue(key, QByteArray("old"));
        cache().removeAll();
        QVERIFY(!QFileInfo::exists(root));
        QCOMPARE(*cache().read(key), QByteArray("old"));
        cache().removeAll(); // a missing folder is no failure
    }

    void writeFailsWhenTheFolderCannotBeMade()
    {
        QFile blocker(dir->filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The parent is a regular file, so making the folder fails whatever rights the test runs
        // with.
        DeviceListCache blocked(dir->filePath("blocker/ListCache"), defaults.get());
        defaults->setValue("k", QByteArray("old"));
        QVERIFY(!blocked.write("x", "k"));
        // The old value goes only once a write has succeeded, so a failed one loses nothing.
        QVERIFY(defaults->contains("k"));
        QCOMPARE(*blocked.read("k"), QByteArray("old"));
    }
};

QTEST_GUILESS_MAIN(TestListCache)
#include "tst_listcache.moc"
