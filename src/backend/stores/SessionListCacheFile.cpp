#include "backend/stores/SessionListCacheFile.h"

#include "platform/Folders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace SessionListCacheFile {

namespace {

constexpr QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;

QString pathOf(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// Applies one journal line to `list` (by id in `byId`); false leaves both as they were.
bool applyLine(const QByteArray &line, qint64 baseBytes, QHash<QString, NativeSessionRecord> &byId,
               QList<NativeSessionRecord> &list)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    if (object.value(QLatin1String("base")).toInteger(-1) != baseBytes)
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
    const QByteArray baseBytes = base.readAll();
    std::optional<QList<NativeSessionRecord>> decoded = NativeSessionRecord::decodeList(baseBytes);
    if (!decoded)
        return std::nullopt;
    Contents contents;
    contents.records = std::move(*decoded);
    contents.baseBytes = baseBytes.size();

    QFile journal(pathOf(folder, journalName(baseName)));
    if (!journal.open(QIODevice::ReadOnly))
        return contents;
    const QByteArray bytes = journal.readAll();
    QHash<QString, NativeSessionRecord> byId;
    byId.reserve(contents.records.size());
    for (const NativeSessionRecord &record : std::as_const(contents.records))
        byId.insert(record.id, record);
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0) // cut short
            break;
        if (!applyLine(QByteArray::fromRawData(bytes.constData() + at, end - at), contents.baseBytes, byId,
                       contents.records))
            break;
        at = end + 1;
    }
    contents.journalBytes = at;
    return contents;
}

void Writer::remember(const QString &baseName, const QList<NativeSessionRecord> &list, qint64 baseBytes,
                      qint64 journalBytes)
{
    Last last;
    last.name = baseName;
    last.baseBytes = baseBytes;
    last.journalBytes = journalBytes;
    last.byId.reserve(list.size());
    for (const NativeSessionRecord &record : list)
        last.byId.insert(record.id, record);
    // Ids that repeat cannot be told apart in a journal line: such a list is written whole.
    if (last.byId.size() != list.size()) {
        m_last.reset();
        return;
    }
    m_last = std::move(last);
}

void Writer::adopt(const QString &baseName, const Contents &contents)
{
    remember(baseName, contents.records, contents.baseBytes, contents.journalBytes);
}

bool Writer::writeWhole(const QString &baseName, const QList<NativeSessionRecord> &list)
{
    m_last.reset();
    if (!Folders::makePrivateDir(m_folder))
        return false;
    // The journal goes first: cut here, the older base is read alone.
    const QString journal = pathOf(m_folder, journalName(baseName));
    if (QFile::exists(journal) && !QFile::remove(journal))
        return false;
    const QByteArray bytes = NativeSessionRecord::encodeList(list);
    const QString path = pathOf(m_folder, baseName);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(privateFile);
    if (file.write(bytes) != bytes.size() || !file.commit() || !QFile::setPermissions(path, privateFile))
        return false;
    ++m_wholeWrites;
    remember(baseName, list, bytes.size(), 0);
    return true;
}

bool Writer::write(const QString &baseName, const QList<NativeSessionRecord> &list)
{
    if (!m_last || m_last->name != baseName || m_last->baseBytes < journalFrom)
        return writeWhole(baseName, list);
    QJsonArray order;
    QJsonArray put;
    QList<const NativeSessionRecord *> changed;
    QSet<QString> seen;
    seen.reserve(list.size());
    for (const NativeSessionRecord &record : list) {
        if (seen.contains(record.id))
            return writeWhole(baseName, list);
        seen.insert(record.id);
        order.append(record.id);
        const auto found = m_last->byId.constFind(record.id);
        if (found == m_last->byId.cend() || !(*found == record)) {
            put.append(record.toStored());
            changed.append(&record);
        }
    }
    const QByteArray line =
        QJsonDocument(QJsonObject{{QStringLiteral("base"), m_last->baseBytes}, {QStringLiteral("order"), order},
                                  {QStringLiteral("put"), put}})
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
    // A cut or unreadable tail found at the last read is dropped before the new line.
    if ((!existed && !journal.setPermissions(privateFile)) || !journal.resize(m_last->journalBytes)
        || !journal.seek(m_last->journalBytes) || journal.write(line) != line.size() || !journal.flush()) {
        m_last.reset();
        return false;
    }
    ++m_appends;
    for (const NativeSessionRecord *record : std::as_const(changed))
        m_last->byId.insert(record->id, *record);
    // Ids that left the list stay known: a later line may bring them back as they were.
    m_last->journalBytes += line.size();
    return true;
}

} // namespace SessionListCacheFile
