#pragma once

#include "backend/models/NativeSessionRecord.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The saved session list of one account, in two files of the list-cache folder:
// - the base, `<name>.json`: {"generation": G, "sessions": the list as
//   `NativeSessionRecord::encodeList` writes it}, G one past any generation the folder's files
//   carried when it was written;
// - its journal, `<name>.journal`: a first line {"generation": G} naming the base it applies
//   to, then one compact JSON object a line, each the change from the list before it:
//   {"order": every id in list order, "put": the stored records that are new or changed}.
// A change of one session appends one line instead of rewriting a base of tens of megabytes; the
// base is written whole again when the list is small, when the journal would outgrow an eighth of
// the base, or when the list cannot be told apart by id. A whole write puts the new base in place
// first and drops the journal after, so a stop anywhere leaves the old base with its journal or
// the new base with a journal of another generation, which is not read. A line cut short,
// unreadable or naming an unknown id ends the journal: what comes before it is read.
// Earlier builds wrote the base as the bare array and marked each journal line with the base's
// size ("base"); such files are read by that rule, and the next write replaces them whole.
namespace SessionListCacheFile {

QString journalName(const QString &baseName);

struct Contents
{
    QList<NativeSessionRecord> records;
    std::optional<qint64> generation; // none for a base of an earlier build
    qint64 baseBytes = 0;
    qint64 journalBytes = 0; // the readable part of a journal that applies to the base
};

// The base and the readable part of its journal; none when the base is missing or unreadable.
std::optional<Contents> read(const QString &folder, const QString &baseName);

// The writer of one folder; it remembers what it last wrote, so it runs on one thread at a time
// (the store's cache queue).
class Writer
{
public:
    // Below this base size the list is always written whole.
    static constexpr qint64 journalFrom = 256 * 1024;

    explicit Writer(QString folder) : m_folder(std::move(folder)) {}

    // Brings the files to `list`; false when a file could not be written.
    bool write(const QString &baseName, const QList<NativeSessionRecord> &list);
    // What the files hold, as just read.
    void adopt(const QString &baseName, const Contents &contents);
    // The files are gone or unknown: the next write is whole.
    void forget() { m_last.reset(); }

    int wholeWrites() const { return m_wholeWrites; }
    int appends() const { return m_appends; }

private:
    // The list the files hold, shared with the caller's copy rather than copied record by record
    // (a thousand records take some 1.3 MiB as copies), and where each id is in it.
    struct Last
    {
        QString name;
        QList<NativeSessionRecord> list;
        QHash<QString, qsizetype> indexById;
        std::optional<qint64> generation;
        qint64 baseBytes = 0;
        qint64 journalBytes = 0;
    };
    bool writeWhole(const QString &baseName, const QList<NativeSessionRecord> &list);
    void remember(const QString &baseName, const QList<NativeSessionRecord> &list,
                  std::optional<qint64> generation, qint64 baseBytes, qint64 journalBytes);

    QString m_folder;
    std::optional<Last> m_last;
    int m_wholeWrites = 0;
    int m_appends = 0;
};

} // namespace SessionListCacheFile
