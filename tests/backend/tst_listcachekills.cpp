// The saved session list under a kill: a writer (a child program) is killed at each system call
// of one write, whole or appended; the next start reads the list before that write or the list
// it was writing, never an older one, and a write after the kill lands as it should.
#include "SessionStoreFixture.h"

#include "backend/stores/SessionListCacheFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString name = QStringLiteral("vantoq.native.sessions.cache.u1.json");
const QString journal = SessionListCacheFile::journalName(name);

// A list above the size from which changes are journaled.
QList<NativeSessionRecord> longList()
{
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    QList<NativeSessionRecord> list;
    for (int i = 0; i < 48; ++i) {
        NativeSessionRecord r = session(QStringLiteral("s%1").arg(i), start.addSecs(-600 * i));
        r.transcript = QStringLiteral("Speaker 1: word %1 ").arg(i).repeated(800);
        list << r;
    }
    return list;
}

QList<NativeSessionRecord> renamed(QList<NativeSessionRecord> list, int at, const QString &title)
{
    list[at].title = title;
    return list;
}

// One change too large for the journal: the list is written whole.
QList<NativeSessionRecord> withLongSession(QList<NativeSessionRecord> list)
{
    NativeSessionRecord r = session(QStringLiteral("long"), QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC));
    r.transcript = QStringLiteral("Speaker 2: a long answer ").repeated(4000);
    list.prepend(r);
    return list;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An earlier build's files: the bare array, and journal lines that name the base by its size.
void writeEarlierBuildsFiles(const QString &folder, const QList<NativeSessionRecord> &base,
                             const QList<NativeSessionRecord> &changed)
{
    const QByteArray bytes = NativeSessionRecord::encodeList(base);
    QJsonArray order;
    for (const NativeSessionRecord &r : changed)
        order.append(r.id);
    QJsonArray put;
    for (qsizetype i = 0; i < changed.size(); ++i)
        if (!(changed.at(i) == base.value(i)))
            put.append(changed.at(i).toStored());
    const QByteArray line = QJsonDocument(QJsonObject{{"base", bytes.size()}, {"order", order}, {"put", put}})
                                .toJson(QJsonDocument::Compact)
        + '\n';
    QVERIFY(writeFile(folder + "/" + name, bytes));
    QVERIFY(writeFile(folder + "/" + journal, line));
}

struct Outcome
{
    bool traced = false;
    bool killed = false;
    int calls = 0; // system calls made between the marks, when it was not killed
    int exitCode = -1;
};

// Runs the writer under ptrace and kills it on entering the `killAt`-th system call after its
// start mark (that call is not made). With `killAt` past the write, it runs to the end.
Outcome runWriter(const QString &folder, const QString &listPath, int killAt)
{
    std::vector<QByteArray> args{QByteArray(LISTCACHE_WRITER), folder.toLocal8Bit(), name.toLocal8Bit(),
                                 listPath.toLocal8Bit()};
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Outcome outcome;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
        return outcome;
    if (ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return outcome;
    }
    outcome.traced = true;
    __ptrace_request resume = PTRACE_CONT;
    int deliver = 0;
    bool entering = true;
    bool counting = false;
    for (;;) {
        ptrace(resume, pid, nullptr, deliver);
        deliver = 0;
        if (waitpid(pid, &status, 0) != pid)
            return outcome;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return outcome;
        }
        const int signal = WSTOPSIG(status);
        if (signal == (SIGTRAP | 0x80)) {
            if (counting && entering) {
                if (outcome.calls == killAt) {
                    kill(pid, SIGKILL);
                    while (waitpid(pid, &status, 0) == pid && !WIFEXITED(status) && !WIFSIGNALED(status)) {
                    }
                    outcome.killed = true;
                    return outcome;
                }
                ++outcome.calls;
            }
            entering = !entering;
        } else if (signal == SIGUSR1) {
            counting = true;
            entering = true;
            resume = PTRACE_SYSCALL;
        } else if (signal == SIGUSR2) {
            counting = false;
            resume = PTRACE_CONT;
        } else {
            deliver = signal;
        }
    }
}

void copyFolder(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QVERIFY(QDir().mkpath(to));
    for (const QString &file : QDir(from).entryList(QDir::Files))
        QVERIFY(QFile::copy(from + "/" + file, to + "/" + file));
}

std::optional<QList<NativeSessionRecord>> readBack(const QString &folder)
{
    const auto contents = SessionListCacheFile::read(folder, name);
    if (!contents)
        return std::nullopt;
    return contents->records;
}

QString describe(const std::optional<QList<NativeSessionRecord>> &list, const QList<NativeSessionRecord> &before,
                 const QList<NativeSessionRecord> &after)
{
    if (!list)
        return QStringLiteral("nothing");
    if (*list == before)
        return QStringLiteral("the list before the write");
    if (*list == after)
        return QStringLiteral("the written list");
    QStringList renamedRows;
    for (const NativeSessionRecord &r : *list)
        if (r.title != "Session " + r.id)
            renamedRows << r.id + " \"" + r.title + "\"";
    return QStringLiteral("%1 sessions, renamed: %2").arg(list->size()).arg(renamedRows.join(", "));
}

} // namespace

class TestListCacheKills : public QObject
{
    Q_OBJECT

private slots:
    void killAtEachSystemCall_data()
    {
        QTest::addColumn<QString>("state");       // what the folder holds before the write
        QTest::addColumn<bool>("longChange");     // the change is too long for the journal
        QTest::addColumn<bool>("baseRewritten");  // the write replaces the base
        QTest::newRow("append to a journal") << "journal" << false << false;
        QTest::newRow("first line of a journal") << "base" << false << false;
        QTest::newRow("append over an older base's journal") << "stale journal" << false << false;
        QTest::newRow("whole write as the journal outgrows the base") << "journal" << true << true;
        QTest::newRow("whole write over an earlier build's files") << "earlier build" << false << true;
    }

    // For every system call of the write: the writer dies there, the files are read back as at
    // the next start (the list before the write or the one written, nothing else), and a next
    // write from that state reads back as written.
    void killAtEachSystemCall()
    {
        QFETCH(QString, state);
        QFETCH(bool, longChange);
        QFETCH(bool, baseRewritten);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString prepared = dir.filePath("prepared");
        const QString folder = dir.filePath("folder");
        QVERIFY(QDir().mkpath(prepared));

        const QList<NativeSessionRecord> first = longList();
        QList<NativeSessionRecord> before;
        if (state == "earlier build") {
            before = renamed(first, 2, "Renamed in an earlier build");
            writeEarlierBuildsFiles(prepared, first, before);
        } else {
            SessionListCacheFile::Writer writer(prepared);
            QVERIFY(writer.write(name, first));
            before = first;
            if (state == "journal" || state == "stale journal") {
                for (int change = 0; change < 4; ++change) {
                    before = renamed(before, change, QStringLiteral("Change %1").arg(change));
                    QVERIFY(writer.write(name, before));
                }
                QCOMPARE(writer.appends(), 4);
            }
            if (state == "stale journal") {
                // A whole write stopped after the new base was in place and before the journal was dropped.
                const QByteArray older = readFile(prepared + "/" + journal);
                before = withLongSession(before);
                QVERIFY(writer.write(name, before));
                QCOMPARE(writer.wholeWrites(), 2);
                QVERIFY(writeFile(prepared + "/" + journal, older));
            }
        }
        const auto preparedRead = readBack(prepared);
        QVERIFY(preparedRead);
        QCOMPARE(*preparedRead, before);

        const QList<NativeSessionRecord> after = longChange ? withLongSession(before) : renamed(before, 5, "Written");
        const QList<NativeSessionRecord> next = renamed(after, 7, "Written after the kill");
        const QString listPath = dir.filePath("after.json");
        QVERIFY(writeFile(listPath, NativeSessionRecord::encodeList(after)));
        const QByteArray baseBefore = readFile(prepared + "/" + name);

        int olderReads = 0;
        for (int killAt = 0;; ++killAt) {
            copyFolder(prepared, folder);
            const Outcome outcome = runWriter(folder, listPath, killAt);
            QVERIFY2(outcome.traced, "the writer could not be started under ptrace");
            const auto read = readBack(folder);
            if (!outcome.killed) {
                QCOMPARE(outcome.exitCode, 0);
                QCOMPARE(read, std::optional(after));
                // The write took the road the row names.
                QCOMPARE(readFile(folder + "/" + name) != baseBefore, baseRewritten);
                QVERIFY2(killAt > 3, "the write made hardly any system calls");
                QVERIFY(olderReads > 0);
                qInfo("%d system calls, %d kills read the list before the write, %d the written one", killAt,
                      olderReads, killAt - olderReads);
                break;
            }
            QVERIFY2(read == before || read == after,
                     qPrintable(QStringLiteral("killed at system call %1, the next start read %2")
                                    .arg(killAt)
                                    .arg(describe(read, before, after))));
            if (read == before)
                ++olderReads;

            // The next start goes on from whatever the kill left.
            SessionListCacheFile::Writer writer(folder);
            writer.adopt(name, *SessionListCacheFile::read(folder, name));
            QVERIFY(writer.write(name, next));
            QVERIFY2(readBack(folder) == next, qPrintable(QStringLiteral("after the kill at system call %1").arg(killAt)));
            QVERIFY(killAt < 10000);
        }
    }

    // A journal left beside a base that replaced its own is not read, even when the new base has
    // the old one's size to the byte.
    void journalOfAnotherBaseOfTheSameSizeIsNotRead()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SessionListCacheFile::Writer writer(dir.path());
        const QList<NativeSessionRecord> first = longList();
        QVERIFY(writer.write(name, first));
        QVERIFY(writer.write(name, renamed(first, 0, "Journaled")));
        const QByteArray older = readFile(dir.filePath(journal));
        const qint64 baseSize = QFileInfo(dir.filePath(name)).size();

        const QList<NativeSessionRecord> rewritten = renamed(first, 1, "Same size!");
        QCOMPARE(rewritten.at(1).title.size(), first.at(1).title.size());
        writer.forget();
        QVERIFY(writer.write(name, rewritten));
        QCOMPARE(QFileInfo(dir.filePath(name)).size(), baseSize);
        QVERIFY(!QFile::exists(dir.filePath(journal)));
        QVERIFY(writeFile(dir.filePath(journal), older));
        QCOMPARE(readBack(dir.path()), std::optional(rewritten));
    }
};

QTEST_GUILESS_MAIN(TestListCacheKills)
#include "tst_listcachekills.moc"
