#include "backend/stores/SessionListCacheFile.h"

#include "platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace SessionListCacheFile {

namespace {

constexpr QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;

// Both the base and the journal's first line begin with this, then the generation's digits.
constexpr QByteArrayView generationKey = "{\"generation\":";
constexpr QByteArrayView sessionsKey = ",\"sessions\":";
constexpr int generationDigits = 18;
constexpr qint64 lastGeneration = 999'999'999'999'999'999;

QString pathOf(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// The generation at the start of a base or journal and where its digits end; none when the
// bytes do not start so.
std::optional<qint64> leadingGeneration(QByteArrayView bytes, qsizetype *end)
{
    if (!bytes.startsWith(generationKey))
        return std::nullopt;
    qsizetype at = generationKey.size();
    qint64 value = 0;
    while (at < bytes.size() && at - generationKey.size() < generationDigits && bytes[at] >= '0' && bytes[at] <= '9')
        value = value * 10 + (bytes[at++] - '0');
    if (at == generationKey.size())
        return std::nullopt;
    *end = at;
    return value;
}

struct Base
{
    std::optional<qint64> generation; // none for the bare array of an earlier build
    QByteArrayView list;
};

std::optional<Base> splitBase(QByteArrayView bytes)
{
    qsizetype first = 0;
    while (first < bytes.size() && QChar::isSpace(uchar(bytes[first])))
        ++first;
    if (first < bytes.size() && bytes[first] == '[')
        return Base{std::nullopt, bytes};
    qsizetype at = 0;
    const std::optional<qint64> generation = leadingGeneration(bytes, &at);
    if (!generation || !bytes.sliced(at).startsWith(sessionsKey) || !bytes.endsWith('}'))
        return std::nullopt;
    at += sessionsKey.size();
    return Base{generation, bytes.sliced(at, bytes.size() - at - 1)};
}

// The generation a journal's first line names and the line's length; none when it names none.
std::optional<qint64> journalGeneration(QByteArrayView bytes, qsizetype *length)
{
    qsizetype at = 0;
    const std::optional<qint64> generation = leadingGeneration(bytes, &at);
    if (!generation || !bytes.sliced(at).startsWith("}\n"))
        return std::nullopt;
    *length = at + 2;
    return generation;
}

QByteArray journalHeader(qint64 generation)
{
    return generationKey.toByteArray() + QByteArray::number(generation) + "}\n";
}

// The generation the first bytes of a file carry, 0 when none.
qint64 peekGeneration(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qsizetype end = 0;
    return leadingGeneration(file.read(generationKey.size() + generationDigits), &end).value_or(0);
}

// Applies one journal line to `list` (by id in `byId`); false leaves both as they were. A line
// of an earlier build's journal names its base by size (`legacyBaseBytes`).
bool applyLine(QByteArrayView line, std::optional<qint64> legacyBaseBytes, QHash<QString, NativeSessionRecord> &byId,
               QList<NativeSessionRecord> &list)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), line.size()), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    if (legacyBaseBytes && object.value(QLatin1String("base")).toInteger(-1) != *legacyBaseBytes)
        return false;
    QHash<QString, NativeSessionRecord> next = byId;
    for (const QJsonValue &value : object.value(QLatin1String("put")).toArray()) {
        std::optional<NativeSessionRecord> record = NativeSessionRecord::fromStored(value.toObject());
        if (!value.isObject() || !record)
            return false;
        next.insert(record->id, std::move(*record));
    }
    const QJsonArray order = object.value(QLatin1String("order")).toArray();
    QList<NativeSessionRecord> out;
    out.reserve(order.size());
    for (const QJsonValue &id : order) {
        const auto found = next.constFind(id.toString());
        if (!id.isString() || found == next.cend())
            return false;
        out.append(*found);
    }
    byId = std::move(next);
    list = std::move(out);
    return true;
}

} // namespace

QString journalName(const QString &baseName)
{
    return (baseName.endsWith(QLatin1String(".json")) ? baseName.chopped(5) : baseName) + QStringLiteral(".journal");
}

std::optional<Contents> read(const QString &folder, const QString &baseName)
{
    QFile base(pathOf(folder, baseName));
    if (!base.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Mapped rather than copied into the heap: the base is replaced by a rename, never written
    // in place, and nothing read from it keeps a reference to its bytes.
    const qint64 size = base.size();
    const uchar *mapped = size > 0 ? base.map(0, size) : nullptr;
    const QByteArray baseBytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size)
                                        : base.readAll();
    const std::optional<Base> split = splitBase(baseBytes);
    if (!split)
        return std::nullopt;
    std::optional<QList<NativeSessionRecord>> decoded = NativeSessionRecord::decodeList(
        split->generation ? QByteArray::fromRawData(split->list.data(), split->list.size()) : baseBytes);
    if (!decoded)
        return std::nullopt;
    Contents contents;
    contents.records = std::move(*decoded);
    contents.generation = split->generation;
    contents.baseBytes = baseBytes.size();

    QFile journal(pathOf(folder, journalName(baseName)));
    if (!journal.open(QIODevice::ReadOnly))
        return contents;
    const QByteArray bytes = journal.readAll();
    qsizetype at = 0;
    std::optional<qint64> legacyBaseBytes;
    if (contents.generation) {
        // Written for another base (one this base replaced): its changes are in this one.
        if (journalGeneration(bytes, &at) != contents.generation)
            return contents;
    } else {
        legacyBaseBytes = contents.baseBytes;
    }
    QHash<QString, NativeSessionRecord> byId;
    if (at < bytes.size()) {
        byId.reserve(contents.records.size());
        for (const NativeSessionRecord &record : std::as_const(contents.records))
            byId.insert(record.id, record);
    }
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) // cut short
            break;
        if (!applyLine(QByteArrayView(bytes).sliced(at, end - at), legacyBaseBytes, byId, contents.records))
            break;
        at = end + 1;
    }
    contents.journalBytes = at;
    return contents;
}

void Writer::remember(const QString &baseName, const QList<NativeSessionRecord> &list,
                      std::optional<qint64> generation, qint64 baseBytes, qint64 journalBytes)
{
    Last last;
    last.name = baseName;
    last.generation = generation;
    last.baseBytes = baseBytes;
    last.journalBytes = journalBytes;
    last.list = list;
    last.indexById.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        last.indexById.insert(list[i].id, i);
    // Ids that repeat cannot be told apart in a journal line: such a list is written whole.
    if (last.indexById.size() != list.size()) {
        m_last.reset();
        return;
    }
    m_last = std::move(last);
}

void Writer::adopt(const QString &baseName, const Contents &contents)
{
    remember(baseName, contents.records, contents.generation, contents.baseBytes, contents.journalBytes);
}

bool Writer::writeWhole(const QString &baseName, const QList<NativeSessionRecord> &list)
{
    m_last.reset();
    if (!Folders::makePrivateDir(m_folder))
        return false;
    const QString path = pathOf(m_folder, baseName);
    const QString journal = pathOf(m_folder, journalName(baseName));
    // One past every generation in the folder, so no journal left there names the new base.
    qint64 generation = std::max(peekGeneration(path), peekGeneration(journal)) + 1;
    if (generation > lastGeneration) { // only a file made by hand gets here
        if (QFile::exists(journal) && !QFile::remove(journal))
            return false;
        generation = 1;
    }
    const QByteArray head = generationKey.toByteArray() + QByteArray::number(generation) + sessionsKey.toByteArray();
    const QByteArray bytes = NativeSessionRecord::encodeList(list);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(privateFile);
    if (file.write(head) != head.size() || file.write(bytes) != bytes.size() || file.write("}", 1) != 1
        || !file.commit() || !QFile::setPermissions(path, privateFile))
        return false;
    // The new base is in place; the journal, now of an older generation, is no longer read.
    if (QFile::exists(journal))
        QFile::remove(journal);
    ++m_wholeWrites;
    remember(baseName, list, generation, head.size() + bytes.size() + 1, 0);
    return true;
}

bool Writer::write(const QString &baseName, const QList<NativeSessionRecord> &list)
{
    // A base of an earlier build is replaced by the first write.
    if (!m_last || m_last->name != baseName || !m_last->generation || m_last->baseBytes < journalFrom)
        return writeWhole(baseName, list);
    QJsonArray order;
    QJsonArray put;
    QHash<QString, qsizetype> indexById;
    indexById.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const NativeSessionRecord &record = list[i];
        if (indexById.contains(record.id))
            return writeWhole(baseName, list);
        indexById.insert(record.id, i);
        order.append(record.id);
        const auto found = m_last->indexById.constFind(record.id);
        if (found == m_last->indexById.cend() || !(m_last->list[*found] == record))
            put.append(record.toStored());
    }
    // A journal that does not apply to the base yet (none, or one of an older base) starts anew.
    const QByteArray line = (m_last->journalBytes == 0 ? journalHeader(*m_last->generation) : QByteArray())
        + QJsonDocument(QJsonObject{{QStringLiteral("order"), order}, {QStringLiteral("put"), put}})
              .toJson(QJsonDocument::Compact)
        + '\n';
    if (m_last->journalBytes + line.size() > m_last->baseBytes / 8)
        return writeWhole(baseName, list);

    const QString path = pathOf(m_folder, journalName(baseName));
    QFile journal(path);
    const bool existed = journal.exists();
    if (!journal.open(QIODevice::ReadWrite)) {
        m_last.reset();
        return false;
    }
    // A cut or unreadable tail found at the last read, or a journal of an older base, is dropped
    // before the new line.
    if ((!existed && !journal.setPermissions(privateFile)) || !journal.resize(m_last->journalBytes)
        || !journal.seek(m_last->journalBytes) || journal.write(line) != line.size() || !journal.flush()) {
        m_last.reset();
        return false;
    }
    ++m_appends;
    // The files now hold `list`. A session that left it and comes back is put again in full.
    m_last->list = list;
    m_last->indexById = std::move(indexById);
    m_last->journalBytes += line.size();
    return true;
}

} // namespace SessionListCacheFile
