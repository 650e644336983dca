/*
 * Builds chat messages from three JSON shapes and writes two of them back. Session entries and
 * table rows go through lenient key lookup into the shared build(), which fills in ids, times and
 * nested lists. The stored form goes through a reader that collects errors, and the message is
 * given up if there is one. Attachments and sources are handed to their own records' matching
 * methods, so each road stays lenient or strict all the way down. nativeChatMessages applies the
 * session road to a whole list.
 */
#include "backend/models/NativeChatMessageRecord.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeStoredForm.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QUuid>

namespace {
// The value under ka in a goes before the one under kb in b. Callers pass the same object twice to
// try two spellings of one key.
QString firstOf(const QJsonObject &a, const char *ka, const QJsonObject &b, const char *kb)
{
    return nativeFirstNonEmpty(nativeString(a.value(QLatin1String(ka))), nativeString(b.value(QLatin1String(kb))));
}

// Elements that are no objects are skipped one by one, whereas a bad element among the sources
// empties their whole list.
QList<NativeChatAttachmentRecord> readFiles(const QJsonValue &value)
{
    QList<NativeChatAttachmentRecord> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &v : value.toArray())
        if (v.isObject())
            out.append(NativeChatAttachmentRecord::fromDictionary(v.toObject()));
    return out;
}

// Finishes a message whose role and content the caller has already found non-empty; neither is
// checked again here.
NativeChatMessageRecord build(QString role, QString content, QString createdAt, QString updatedAt, QString id,
                              const QJsonValue &files, const QJsonValue &sources, QString handoffId)
{
    NativeChatMessageRecord m;
    m.role = std::move(role);
    m.content = std::move(content);
    // Must be set before updatedAt, which falls back on it. The parameter may have been moved from
    // after this line, so later code has to read m.createdAt.
    m.createdAt = createdAt.isEmpty() ? nativeNowText() : std::move(createdAt);
    m.files = readFiles(files);
    // A message without an id gets a random one, "chat-" and a lower-case UUID, so reading the
    // same input again gives a different id.
    m.id = id.isEmpty() ? QStringLiteral("chat-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower()
                        : std::move(id);
    m.updatedAt = updatedAt.isEmpty() ? m.createdAt : std::move(updatedAt);
    // decode returns a plain list, so sources is set on this road even when the key is missing;
    // only the stored form can leave it unset.
    m.sources = NativeChatSource::decode(sources);
    if (!handoffId.isEmpty())
        m.handoffId = std::move(handoffId);
    return m;
}
} // namespace

// Unset and empty sources both come out as an empty array here, so this form cannot tell them
// apart; toStored() can.
QJsonObject NativeChatMessageRecord::dictionary() const
{
    QJsonArray fileList;
    for (const NativeChatAttachmentRecord &f : files)
        fileList.append(f.dictionary());
    QJsonArray sourceList;
    for (const NativeChatSource &s : sources.value_or(QList<NativeChatSource>()))
        sourceList.append(QJsonObject{{QStringLiteral("label"), s.label}, {QStringLiteral("text"), s.text}});
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("role"), role},
                  {QStringLiteral("content"), content},
                  {QStringLiteral("createdAt"), createdAt},
                  {QStringLiteral("updatedAt"), updatedAt},
                  {QStringLiteral("files"), fileList},
                  {QStringLiteral("sources"), sourceList}};
    if (handoffId && !handoffId->isEmpty())
        o.insert(QStringLiteral("handoffId"), *handoffId);
    return o;
}

// Times are accepted in both spellings, the camel-case key first: with "createdAt" empty and
// "created_at" filled, the latter is used.
std::optional<NativeChatMessageRecord> NativeChatMessageRecord::fromSessionDictionary(const QJsonObject &o)
{
    QString role = nativeString(o.value(QLatin1String("role")));
    if (role.isEmpty())
        return std::nullopt;
    QString content = nativeString(o.value(QLatin1String("content")));
    if (content.isEmpty())
        return std::nullopt;
    return build(std::move(role), std::move(content), firstOf(o, "createdAt", o, "created_at"),
                 firstOf(o, "updatedAt", o, "updated_at"), nativeString(o.value(QLatin1String("id"))),
                 o.value(QLatin1String("files")), o.value(QLatin1String("sources")),
                 nativeString(o.value(QLatin1String("handoffId"))));
}

// Columns win over the same field in "data", which only fills gaps: an empty "content" column with
// {"content": "Hi"} in "data" gives "Hi". Files, sources and the handoff id are taken from "data"
// alone.
std::optional<NativeChatMessageRecord> NativeChatMessageRecord::fromProjectRow(const QJsonObject &row)
{
    const QJsonValue rawData = row.value(QLatin1String("data"));
    // A "data" that is no object counts as empty, so a row with role and content columns still
    // gives a message.
    const QJsonObject data = rawData.isObject() ? rawData.toObject() : QJsonObject();
    QString role = firstOf(row, "role", data, "role");
    if (role.isEmpty())
        return std::nullopt;
    QString content = firstOf(row, "content", data, "content");
    if (content.isEmpty())
        return std::nullopt;
    return build(std::move(role), std::move(content), firstOf(row, "created_at", data, "createdAt"),
                 firstOf(row, "updated_at", data, "updatedAt"), firstOf(row, "id", data, "id"),
                 data.value(QLatin1String("files")), data.value(QLatin1String("sources")),
                 nativeString(data.value(QLatin1String("handoffId"))));
}

// Keeps the optional fields exact: unset sources leave the key out, an empty list writes an empty
// array, and a handoff id that is set but empty is written too.
QJsonObject NativeChatMessageRecord::toStored() const
{
    QJsonArray fileList;
    for (const NativeChatAttachmentRecord &f : files)
        fileList.append(f.toStored());
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("role"), role},
                  {QStringLiteral("content"), content},
                  {QStringLiteral("createdAt"), createdAt},
                  {QStringLiteral("updatedAt"), updatedAt},
                  {QStringLiteral("files"), fileList}};
    if (sources) {
        QJsonArray sourceList;
        for (const NativeChatSource &s : *sources)
            sourceList.append(s.toStored());
        o.insert(QStringLiteral("sources"), sourceList);
    }
    if (handoffId)
        o.insert(QStringLiteral("handoffId"), *handoffId);
    return o;
}

std::optional<NativeChatMessageRecord> NativeChatMessageRecord::fromStored(const QJsonObject &object, QString *error)
{
    NativeStoredReader r(object);
    NativeChatMessageRecord m;
    m.id = r.string(QLatin1String("id"));
    m.role = r.string(QLatin1String("role"));
    m.content = r.string(QLatin1String("content"));
    m.createdAt = r.string(QLatin1String("createdAt"));
    m.updatedAt = r.string(QLatin1String("updatedAt"));
    const QJsonArray files = r.array(QLatin1String("files"));
    m.files = r.records<NativeChatAttachmentRecord>(files, QLatin1String("files"), &NativeChatAttachmentRecord::fromStored);
    // Without an array from the reader, sources stays unset and does not become an empty list,
    // which operator== would treat as different.
    if (const auto sources = r.optionalArray(QLatin1String("sources")))
        m.sources = r.records<NativeChatSource>(*sources, QLatin1String("sources"), &NativeChatSource::fromStored);
    m.handoffId = r.optionalString(QLatin1String("handoffId"));
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return m;
}

// Only the number of files and the presence of sources go into the hash. Equal messages still hash
// alike, as a hash container needs; two that differ just in a file's name collide and are told
// apart by operator==. A new field may be left out here, but nothing may be added that operator==
// ignores.
size_t qHash(const NativeChatMessageRecord &m, size_t seed)
{
    return qHashMulti(seed, m.id, m.role, m.content, m.createdAt, m.updatedAt, m.files.size(), m.sources.has_value(),
                      m.handoffId.value_or(QString()));
}

// Unusable elements are dropped and the rest keep their order, so an index in the result need not
// match the index in the JSON.
QList<NativeChatMessageRecord> nativeChatMessages(const QJsonValue &value)
{
    QList<NativeChatMessageRecord> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &v : value.toArray()) {
        if (!v.isObject())
            continue;
        if (auto m = NativeChatMessageRecord::fromSessionDictionary(v.toObject()))
            out.append(std::move(*m));
    }
    return out;
}
