/*
 * Checks how BundleInfo finds a key's value in one or more ini files and a process environment,
 * how it puts the version text together, and which files it lists as standard. The tests that need
 * ini files write them into a QTemporaryDir, and every BundleInfo gets a QProcessEnvironment built
 * by the test rather than the one of the running process. The table-driven tests take their rows
 * from the function of the same name ending in _data, which QTest runs first. The last test turns
 * to Folders and the temporary folder it makes.
 */
#include "platform/BundleInfo.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestBundleInfo : public QObject
{
    Q_OBJECT
private slots:
    void precedence_data()
    {
        QTest::addColumn<QString>("fileValue");   // empty string: key absent from the file
        QTest::addColumn<QString>("envValue");    // "-": variable not set
        QTest::addColumn<QString>("expected");
        QTest::newRow("file only") << "https://file.example" << "-" << "https://file.example";
        QTest::newRow("environment overrides file") << "https://file.example" << "https://env.example"
                                                    << "https://env.example";
        QTest::newRow("environment only") << "" << "https://env.example" << "https://env.example";
        QTest::newRow("set nowhere") << "" << "-" << "";
        // A variable that is set but empty still counts as set, so it hides the file's value; "-"
        // instead leaves the variable out and lets the file's value through.
        QTest::newRow("empty variable still overrides") << "https://file.example" << "" << "";
    }
    void precedence()
    {
        QFETCH(QString, fileValue);
        QFETCH(QString, envValue);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString ini = dir.filePath("bundle.ini");
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The line is left out for an empty fileValue, so those rows test a missing key and not a
        // key with an empty value.
        if (!fileValue.isEmpty())
            f.write("TovrinBackendURL=" + fileValue.toUtf8() + "\n");
        // This key has no variable in any row, so it must come from the file even where the other
        // key is overridden.
        f.write("Other=1\n");
        // Closing flushes QFile's buffer; BundleInfo opens the same path itself and could
        // otherwise find the file still empty.
        f.close();
        QProcessEnvironment env;
        if (envValue != "-")
            env.insert("TovrinBackendURL", envValue);
        BundleInfo info(ini, env);
        QCOMPARE(info.value("TovrinBackendURL"), expected);
        QCOMPARE(info.value("Other"), QStringLiteral("1"));
    }

    void fallbackKey()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath("bundle.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("TOVRIN_BACKEND_URL=https://second.example\n");
        f.close();
        BundleInfo fromFallback(dir.filePath("bundle.ini"), {});
        // The file holds just the second name, so the lookup of the first finds nothing and moves
        // on to the fallback.
        QCOMPARE(fromFallback.value("TovrinBackendURL", "TOVRIN_BACKEND_URL"), QStringLiteral("https://second.example"));
        QProcessEnvironment env;
        env.insert("TovrinBackendURL", "https://first.example");
        BundleInfo withFirst(dir.filePath("bundle.ini"), env);
        // Now the first name is set in the environment while the file still holds the second. The
        // first name's value wins.
        QCOMPARE(withFirst.value("TovrinBackendURL", "TOVRIN_BACKEND_URL"), QStringLiteral("https://first.example"));
    }

    void missingFileReadsEmpty()
    {
        BundleInfo info("/nonexistent/bundle.ini", {});
        QCOMPARE(info.value("SUPABASE_URL"), QString());
        // A null and an empty QString compare equal, so the comparison above can't tell an absent
        // key from an empty one; contains() does.
        QVERIFY(!info.contains("SUPABASE_URL"));
    }

    void appVersion_data()
    {
        QTest::addColumn<QString>("fileLines");
        QTest::addColumn<QString>("envBuild"); // "-": variable not set
        QTest::addColumn<QString>("expected");
        QTest::newRow("short and build") << "CFBundleShortVersionString=2.1\nCFBundleVersion=57\n" << "-" << "2.1 (57)";
        QTest::newRow("no build") << "CFBundleShortVersionString=2.1\n" << "-" << "2.1";
        // An empty build number is treated like an absent one: the result is "2.1", without empty
        // parentheses.
        QTest::newRow("empty build") << "CFBundleShortVersionString=2.1\nCFBundleVersion=\n" << "-" << "2.1";
        QTest::newRow("neither") << "" << "-" << "1.0";
        // The two parts fall back separately: a missing short version becomes 1.0 while the build
        // number is still appended.
        QTest::newRow("build only") << "CFBundleVersion=318\n" << "-" << "1.0 (318)";
        // The override works key by key: build 318 from the environment replaces 57, while 2.4
        // still comes from the file.
        QTest::newRow("environment build") << "CFBundleShortVersionString=2.4\nCFBundleVersion=57\n" << "318"
                                           << "2.4 (318)";
    }
    void appVersion()
    {
        QFETCH(QString, fileLines);
        QFETCH(QString, envBuild);
        QTemporaryDir dir;
        QFile f(dir.filePath("bundle.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fileLines.toUtf8());
        f.close();
        QProcessEnvironment env;
        if (envBuild != "-")
            env.insert("CFBundleVersion", envBuild);
        // QTEST compares with the named column of the current row, which is why "expected" is not
        // fetched above.
        QTEST(BundleInfo(dir.filePath("bundle.ini"), env).appVersion(), "expected");
    }

    // The build's own file, the system's configuration folders (the first listed wins), the
    // user's, then the environment: each overrides what came before.
    void configurationFolders()
    {
        QTemporaryDir root;
        // Makes the parent folders first, since QFile does not create them. The file closes when
        // the lambda returns, so its content is on disk before BundleInfo reads it.
        const auto write = [&](const QString &relative, const QByteArray &lines) {
            const QString path = root.filePath(relative);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(lines) == lines.size();
        };
        QVERIFY(write("prefix/share/app.tovrin.Tovrin/bundle.ini",
                      "CFBundleShortVersionString=0.1.0\nCFBundleVersion=12\nTovrinBackendURL=https://build.example\n"
                      "TovrinSupabaseURL=https://build-db.example\nSUPABASE_ANON_KEY=build\nTovrinSupportEmail=build@example.com\n"));
        QVERIFY(write("site/app.tovrin.Tovrin/bundle.ini", "TovrinBackendURL=https://site.example\nTovrinSupabaseURL=https://site-db.example\n"));
        QVERIFY(write("vendor/app.tovrin.Tovrin/bundle.ini", "TovrinBackendURL=https://vendor.example\nSUPABASE_ANON_KEY=vendor\n"));
        QVERIFY(write("home/app.tovrin.Tovrin/bundle.ini", "TovrinSupabaseURL=https://mine-db.example\n"));
        QProcessEnvironment env;
        // The middle entry is a relative path, which must be skipped: it has no counterpart in the
        // expected list below.
        env.insert("XDG_CONFIG_DIRS", root.filePath("site") + ":relative/ignored:" + root.filePath("vendor"));
        env.insert("XDG_CONFIG_HOME", root.filePath("home"));
        env.insert("SUPABASE_ANON_KEY", "environment");
        const QStringList files = BundleInfo::standardFiles(root.filePath("prefix/libexec"), env);
        // The list runs from weakest to strongest. The variable names site before vendor, so site
        // comes after vendor here and its values replace vendor's.
        QCOMPARE(files, (QStringList{root.filePath("prefix/share/app.tovrin.Tovrin/bundle.ini"),
                                     root.filePath("vendor/app.tovrin.Tovrin/bundle.ini"),
                                     root.filePath("site/app.tovrin.Tovrin/bundle.ini"),
                                     root.filePath("home/app.tovrin.Tovrin/bundle.ini")}));
        const BundleInfo info(files, env);
        QCOMPARE(info.appVersion(), QStringLiteral("0.1.0 (12)"));
        // Build, vendor and site files all set this key and site is the last of them; the home
        // file does not mention it, so site's value stays.
        QCOMPARE(info.value("TovrinBackendURL"), QStringLiteral("https://site.example"));
        QCOMPARE(info.value("TovrinSupabaseURL"), QStringLiteral("https://mine-db.example"));
        // The build and vendor files both set this key, but the environment outranks every file.
        QCOMPARE(info.value("SUPABASE_ANON_KEY"), QStringLiteral("environment"));
        QCOMPARE(info.value("TovrinSupportEmail"), QStringLiteral("build@example.com"));

        // Unset variables: /etc/xdg and ~/.config.
        QProcessEnvironment bare;
        // This home folder is never created, so the paths are listed whether or not they exist.
        bare.insert("HOME", root.filePath("nohome"));
        // mid(1) drops the build's own file, leaving the system and user entries to compare.
        QCOMPARE(BundleInfo::standardFiles(root.filePath("prefix/bin"), bare).mid(1),
                 (QStringList{"/etc/xdg/app.tovrin.Tovrin/bundle.ini",
                              root.filePath("nohome/.config/app.tovrin.Tovrin/bundle.ini")}));
    }

    void temporaryFolderIsPrivate()
    {
        QTemporaryDir root;
        const Folders folders = Folders::under(root.path());
        const QString tmp = folders.ensureTemporary();
        QFileInfo info(tmp);
        QVERIFY(info.isDir());
        // Masking keeps just the listed group and other bits, and the result must be empty.
        QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(tmp.startsWith(folders.caches));
    }
};

QTEST_GUILESS_MAIN(TestBundleInfo)
#include "tst_bundleinfo.moc"
