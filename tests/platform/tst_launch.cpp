#include "platform/Launch.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <unistd.h>
#include <vector>

// What the application sets up for its own start, and the pages it gives back after it.
class TestLaunch : public QObject
{
    Q_OBJECT

    // How far the heap's top moves when it next grows: small blocks are taken until it does.
    static quintptr nextHeapStep()
    {
        std::vector<void *> blocks;
        const auto before = quintptr(sbrk(0));
        quintptr after = before;
        while (after == before && blocks.size() < 100000) {
            blocks.push_back(std::malloc(4096));
            after = quintptr(sbrk(0));
        }
        for (void *block : blocks)
            std::free(block);
        return after - before;
    }

private slots:
    // While the window is built the heap grows in steps of the start's top pad; once it is up,
    // in glibc's ordinary ones again.
    void topPadForTheStart()
    {
        qunsetenv("GLIBC_TUNABLES");
        qunsetenv("MALLOC_TOP_PAD_");
        Launch::startUp();
        QVERIFY(nextHeapStep() >= 16 * 1024 * 1024);
        Launch::startupDone();
        // The pad taken at the last step is used up first, then the steps are small.
        const quintptr step = nextHeapStep();
        QVERIFY2(step > 0 && step < 1024 * 1024, qPrintable(QString::number(step)));
    }

    // The caller's own top pad wins: the start leaves the allocator as it was given.
    void callerTopPadWins()
    {
        qputenv("GLIBC_TUNABLES", "glibc.malloc.check=0:glibc.malloc.top_pad=0");
        Launch::startUp();
        QVERIFY(nextHeapStep() < 1024 * 1024);
        qputenv("GLIBC_TUNABLES", "");
        qputenv("MALLOC_TOP_PAD_", "0");
        Launch::startUp();
        QVERIFY(nextHeapStep() < 1024 * 1024);
        qunsetenv("MALLOC_TOP_PAD_");
        qunsetenv("GLIBC_TUNABLES");
        Launch::startupDone();
    }

    void setsTopPad_data()
    {
        QTest::addColumn<QByteArray>("tunables"); // "-": unset
        QTest::addColumn<bool>("sets");
        QTest::newRow("unset") << QByteArray("-") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("alone") << QByteArray("glibc.malloc.top_pad=0") << true;
        QTest::newRow("after another") << QByteArray("glibc.malloc.check=0:glibc.malloc.top_pad=65536") << true;
        QTest::newRow("others only") << QByteArray("glibc.malloc.check=0:glibc.malloc.arena_max=2") << false;
        QTest::newRow("inside another's value") << QByteArray("x.y=glibc.malloc.top_pad=1") << false;
        QTest::newRow("a longer name") << QByteArray("glibc.malloc.top_pad_x=1") << false;
    }
    void setsTopPad()
    {
        QFETCH(QByteArray, tunables);
        QFETCH(bool, sets);
        QCOMPARE(Launch::setsTopPad(tunables == "-" ? nullptr : tunables.constData()), sets);
    }

    void programPathIsThisExecutable()
    {
        QCOMPARE(Launch::programPath(), QCoreApplication::applicationFilePath());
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
