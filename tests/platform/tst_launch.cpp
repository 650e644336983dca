#include "platform/Launch.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstring>
#include <link.h>
#include <unistd.h>

// bin/tovrin, the launcher, and what the application takes over from it.
class TestLaunch : public QObject
{
    Q_OBJECT

    static constexpr char startTunables[] = "glibc.malloc.top_pad=16777216";

    // The launcher copied into a fresh folder, beside a stand-in application that writes what it
    // was started with: its arguments, then the variables the launcher sets.
    struct Install
    {
        QTemporaryDir dir;
        QString launcher() const { return dir.filePath(QStringLiteral("tovrin")); }
        QString report() const { return dir.filePath(QStringLiteral("report")); }
    };

    static bool install(Install &install, bool withApplication)
    {
        if (!install.dir.isValid() || !QFile::copy(QStringLiteral(TOVRIN_LAUNCHER), install.launcher()))
            return false;
        if (!withApplication)
            return true;
        QFile app(install.dir.filePath(QStringLiteral("tovrin-app")));
        if (!app.open(QIODevice::WriteOnly))
            return false;
        app.write("#!/bin/sh\n"
                  "{ for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done\n"
                  "  printf 'GLIBC_TUNABLES=%s\\n' \"${GLIBC_TUNABLES-<unset>}\"\n"
                  "  printf 'TOVRIN_CALLER_TUNABLES=%s\\n' \"${TOVRIN_CALLER_TUNABLES-<unset>}\"\n"
                  "  printf 'TOVRIN_LAUNCHER_PATH=%s\\n' \"${TOVRIN_LAUNCHER_PATH-<unset>}\"\n"
                  "} > \"$(dirname \"$0\")/report\"\n"
                  "exit 7\n");
        app.close();
        return app.setPermissions(app.permissions() | QFileDevice::ExeOwner);
    }

private slots:
    // Started without the launcher (as these tests are): nothing to take over.
    void withoutLauncher()
    {
        qputenv("GLIBC_TUNABLES", "glibc.malloc.check=0");
        qunsetenv("TOVRIN_CALLER_TUNABLES");
        Launch::takeOver();
        QCOMPARE(qgetenv("GLIBC_TUNABLES"), QByteArray("glibc.malloc.check=0"));
        QCOMPARE(Launch::programPath(), QCoreApplication::applicationFilePath());
        Launch::startupDone();
        qunsetenv("GLIBC_TUNABLES");
    }

    void launcherStartsTheApplicationBesideIt_data()
    {
        QTest::addColumn<QByteArray>("caller"); // "-": GLIBC_TUNABLES not set
        QTest::addColumn<QByteArray>("given");
        QTest::newRow("caller sets none") << QByteArray("-") << QByteArray(startTunables);
        QTest::newRow("caller's own come after and win")
            << QByteArray("glibc.malloc.top_pad=0") << QByteArray(startTunables) + ":glibc.malloc.top_pad=0";
        QTest::newRow("caller's empty value") << QByteArray("") << QByteArray(startTunables);
    }
    void launcherStartsTheApplicationBesideIt()
    {
        QFETCH(QByteArray, caller);
        QFETCH(QByteArray, given);
        Install dir;
        QVERIFY(install(dir, true));
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("GLIBC_TUNABLES"));
        if (caller != "-")
            env.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromUtf8(caller));
        process.setProcessEnvironment(env);
        process.start(dir.launcher(), {QStringLiteral("tovrin://open?id=1"), QStringLiteral("two words")});
        QVERIFY(process.waitForFinished(hangGuardMs));
        // The application's own exit status is the launch's.
        QCOMPARE(process.exitCode(), 7);

        QFile report(dir.report());
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = report.readAll().split('\n');
        const QByteArray callerSeen = caller == "-" ? QByteArray() : caller;
        const QList<QByteArray> expected{
            "arg=tovrin://open?id=1",
            "arg=two words",
            "GLIBC_TUNABLES=" + given,
            "TOVRIN_CALLER_TUNABLES=" + callerSeen,
            "TOVRIN_LAUNCHER_PATH=" + QFileInfo(dir.launcher()).canonicalFilePath().toUtf8(),
        };
        QCOMPARE(lines.mid(0, expected.size()), expected);
    }

    // Installed, the application lives in libexec/ beside bin/; it is taken before a program
    // of the same name beside the launcher.
    void launcherFindsTheInstalledApplication()
    {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")) && QDir(prefix.path()).mkpath(QStringLiteral("libexec")));
        const QString launcher = prefix.filePath(QStringLiteral("bin/tovrin"));
        QVERIFY(QFile::copy(QStringLiteral(TOVRIN_LAUNCHER), launcher));
        const auto writeScript = [](const QString &path, const QByteArray &body) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write("#!/bin/sh\n" + body);
            file.close();
            return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        };
        QVERIFY(writeScript(prefix.filePath(QStringLiteral("libexec/tovrin-app")), "echo \"installed $1\"\nexit 5\n"));
        QVERIFY(writeScript(prefix.filePath(QStringLiteral("bin/tovrin-app")), "exit 9\n"));
        QProcess process;
        process.start(launcher, {QStringLiteral("--version")});
        QVERIFY(process.waitForFinished(hangGuardMs));
        QCOMPARE(process.exitCode(), 5);
        QCOMPARE(process.readAllStandardOutput(), QByteArray("installed --version\n"));
    }

    void launcherWithoutApplication()
    {
        Install dir;
        QVERIFY(install(dir, false));
        QProcess process;
        process.start(dir.launcher(), {});
        QVERIFY(process.waitForFinished(hangGuardMs));
        QCOMPARE(process.exitCode(), 127);
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(error.contains(QStringLiteral("cannot start")) && error.contains(QStringLiteral("tovrin-app")),
                 qPrintable(error));
    }

    // The application gives the processes it starts the caller's own settings back, and keeps
    // the launcher's place for autostart.
    void takeOver_data()
    {
        QTest::addColumn<QByteArray>("caller");
        QTest::addColumn<bool>("tunablesSet");
        QTest::newRow("caller had none") << QByteArray() << false;
        QTest::newRow("caller had some") << QByteArray("glibc.malloc.check=0") << true;
    }
    void takeOver()
    {
        QFETCH(QByteArray, caller);
        QFETCH(bool, tunablesSet);
        QTemporaryDir dir;
        const QString launcher = dir.filePath(QStringLiteral("tovrin"));
        QVERIFY(QFile::copy(QStringLiteral(TOVRIN_LAUNCHER), launcher));
        qputenv("GLIBC_TUNABLES", QByteArray(startTunables) + (caller.isEmpty() ? "" : ":" + caller));
        qputenv("TOVRIN_CALLER_TUNABLES", caller);
        qputenv("TOVRIN_LAUNCHER_PATH", launcher.toLocal8Bit());

        Launch::takeOver();
        QCOMPARE(qEnvironmentVariableIsSet("GLIBC_TUNABLES"), tunablesSet);
        QCOMPARE(qgetenv("GLIBC_TUNABLES"), caller);
        QVERIFY(!qEnvironmentVariableIsSet("TOVRIN_CALLER_TUNABLES"));
        QVERIFY(!qEnvironmentVariableIsSet("TOVRIN_LAUNCHER_PATH"));
        QCOMPARE(Launch::programPath(), launcher);
        Launch::startupDone();

        // A launcher that is gone by now (an update moved the program): this executable.
        QVERIFY(QFile::remove(launcher));
        QCOMPARE(Launch::programPath(), QCoreApplication::applicationFilePath());
        qunsetenv("GLIBC_TUNABLES");
    }

    // The program's read-only pages leave this process and come back, the same, when read again;
    // what the loader relocated stays as it was.
    void releaseReadOnlyPages()
    {
        static const char *const relocated[] = {"first", "second"};
        const auto page = quintptr(sysconf(_SC_PAGESIZE));
        const quint64 before = sumOf(constants);
        const QList<std::pair<quintptr, quintptr>> released = Launch::releaseReadOnlyPages();
        QVERIFY(!released.isEmpty());
        for (const auto &[begin, end] : released)
            QVERIFY(begin < end && begin % page == 0 && end % page == 0);

        // The middle of the constants was released and is not resident until read again.
        const quintptr around = 384 * 1024;
        const auto first = (quintptr(constants.data()) + around + page - 1) / page * page;
        const auto last = (quintptr(constants.data()) + sizeof constants - around) / page * page;
        QVERIFY(first < last);
        QVERIFY(std::any_of(released.cbegin(), released.cend(),
                            [&](const auto &range) { return range.first <= first && last <= range.second; }));
        QVERIFY2(residentPages(first, last) == 0, "a released page is still resident");
        QCOMPARE(sumOf(constants), before);
        QCOMPARE(residentPages(first, last), (last - first) / page);

        QCOMPARE(QByteArray(relocated[1]), QByteArray("second"));
        QCOMPARE(Launch::releaseReadOnlyPages(), released);
    }

    // ICU's never-written pages leave this process and come back, giving the same answers, when
    // ICU is asked again; no written segment of any library is touched.
    void releaseLibraryPages()
    {
        const QStringList words{QStringLiteral("Zebra"), QStringLiteral("\u00e4rger"), QStringLiteral("Apfel"),
                                QStringLiteral("\u00f6l"), QStringLiteral("Ofen")};
        const auto sorted = [&words] {
            QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
            QStringList out = words;
            std::sort(out.begin(), out.end(), collator);
            return out;
        };
        const QStringList before = sorted();
        QCOMPARE(before.first(), QStringLiteral("Apfel"));

        const auto page = quintptr(sysconf(_SC_PAGESIZE));
        const QList<std::pair<quintptr, quintptr>> released =
            Launch::releaseLibraryPages({QByteArrayLiteral("libicudata.so."), QByteArrayLiteral("libicuuc.so."),
                                         QByteArrayLiteral("libicui18n.so.")});
        QVERIFY(!released.isEmpty());
        const QList<std::pair<quintptr, quintptr>> written = writtenSegments();
        QVERIFY(!written.isEmpty());
        std::pair<quintptr, quintptr> tables{0, 0};
        for (const auto &[begin, end] : released) {
            QVERIFY(begin < end && begin % page == 0 && end % page == 0);
            for (const auto &[from, to] : written)
                QVERIFY2(end <= from || to <= begin, "a written page was released");
            if (end - begin > tables.second - tables.first)
                tables = {begin, end};
        }
        // ICU's tables, which nothing reads until ICU is asked again (the libraries' symbol
        // tables are read by the loader's lazy binding meanwhile).
        QVERIFY(tables.second - tables.first >= 1024 * 1024);
        QVERIFY2(residentPages(tables.first, tables.second) == 0, "a released page is still resident");

        QCOMPARE(sorted(), before);
        quintptr back = 0;
        for (const auto &[begin, end] : released)
            back += residentPages(begin, end);
        QVERIFY(back > 0);
        QVERIFY(Launch::releaseLibraryPages({QByteArrayLiteral("libnothing-here.so.")}).isEmpty());
    }

private:
    // Every segment the loader maps writable, RELRO included, of every loaded object.
    static QList<std::pair<quintptr, quintptr>> writtenSegments()
    {
        QList<std::pair<quintptr, quintptr>> out;
        dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *data) {
                auto &out = *static_cast<QList<std::pair<quintptr, quintptr>> *>(data);
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                    if ((segment.p_type == PT_LOAD && (segment.p_flags & PF_W)) || segment.p_type == PT_GNU_RELRO)
                        out.append({quintptr(info->dlpi_addr + segment.p_vaddr),
                                    quintptr(info->dlpi_addr + segment.p_vaddr + segment.p_memsz)});
                }
                return 0;
            },
            &out);
        return out;
    }

    // Read-only data of this program that nothing else reads, a known pattern. Far larger than the
    // span the kernel maps around a faulting page (64 KiB, or the whole large folio of the page
    // cache that holds it, which reaches into the data beside), so the middle of it is read by
    // nothing but the test's own sums.
    static constexpr size_t constantWords = 1024 * 1024 / 8;
    static constexpr std::array<quint64, constantWords> constants = [] {
        std::array<quint64, constantWords> values{};
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = quint64(i) * 0x9e3779b97f4a7c15u;
        return values;
    }();

    static quint64 sumOf(const std::array<quint64, constantWords> &values)
    {
        // Read from memory, not folded from the known values.
        const volatile quint64 *words = values.data();
        quint64 sum = 0;
        for (size_t i = 0; i < values.size(); ++i)
            sum += words[i];
        return sum;
    }

    static quintptr residentPages(quintptr begin, quintptr end)
    {
        QFile pagemap(QStringLiteral("/proc/self/pagemap"));
        if (!pagemap.open(QIODevice::ReadOnly))
            return quintptr(-1);
        const auto page = quintptr(sysconf(_SC_PAGESIZE));
        if (!pagemap.seek(qint64(begin / page * 8)))
            return quintptr(-1);
        const QByteArray entries = pagemap.read(qint64((end - begin) / page * 8));
        quintptr resident = 0;
        for (qsizetype i = 0; i + 8 <= entries.size(); i += 8) {
            quint64 entry;
            std::memcpy(&entry, entries.constData() + i, 8);
            resident += entry >> 63;
        }
        return resident;
    }
};

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
