/*
 * Converts chat attachments and quoted sources between JSON and records along two separate roads.
 * The lenient road, fromDictionary and decode, takes loosely shaped input and fills gaps with
 * defaults or leaves entries out. The stored road, toStored and fromStored, uses one fixed set of
 * keys and gives nothing when its reader reports an error. The dictionary form belongs to the
 * first road and repeats the size under a second key. Chat message records call both roads for
 * their nested lists.
 */
#include "backend/models/NativeChatAttachmentRecord.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeStoredForm.h"

#include <QHashFunctions>
#include <QJsonArray>

// An object without an id gets a new one on each call, so reading the same object twice gives two
// records that do not compare equal.
NativeChatAttachmentRecord NativeChatAttachmentRecord::fromDictionary(const QJsonObject &o)
{
    NativeChatAttachmentRecord a;
    a.id = nativeString(o.value(QLatin1String("id")));
    if (a.id.isEmpty())
        a.id = nativeUuidText();
    a.name = nativeString(o.value(QLatin1String("name")));
    if (a.name.isEmpty())
        a.name = QStringLiteral("Attachment");
    a.kind = nativeFirstNonEmpty(nativeString(o.value(QLatin1String("kind"))), nativeString(o.value(QLatin1String("type"))));
    if (a.kind.isEmpty())
        a.kind = QStringLiteral("file");
    a.textExcerpt = nativeFirstNonEmpty(nativeString(o.value(QLatin1String("textExcerpt"))),
                                        nativeString(o.value(QLatin1String("text"))));
    // "size" counts only when "byteCount" reads as 0: {"size": 2048} gives 2048, while
    // {"byteCount": 10, "size": 2048} gives 10.
    a.byteCount = nativeInt(o.value(QLatin1String("byteCount")));
    if (a.byteCount == 0)
        a.byteCount = nativeInt(o.value(QLatin1String("size")));
    // An empty path leaves storagePath unset, so a path set by this reader has text in it.
    const QString path = nativeString(o.value(QLatin1String("storagePath")));
    if (!path.isEmpty())
        a.storagePath = path;
    return a;
}

QJsonObject NativeChatAttachmentRecord::dictionary() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("kind"), kind},
                  {QStringLiteral("textExcerpt"), textExcerpt},
                  {QStringLiteral("size"), byteCount},
                  {QStringLiteral("byteCount"), byteCount}};
    if (storagePath && !storagePath->isEmpty())
        o.insert(QStringLiteral("storagePath"), *storagePath);
    return o;
}

// Unlike dictionary(), this writes a path that is set but empty, since equality and the hash treat
// that as different from an unset one.
QJsonObject NativeChatAttachmentRecord::toStored() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("kind"), kind},
                  {QStringLiteral("textExcerpt"), textExcerpt},
                  {QStringLiteral("byteCount"), byteCount}};
    if (storagePath)
        o.insert(QStringLiteral("storagePath"), *storagePath);
    return o;
}

std::optional<NativeChatAttachmentRecord> NativeChatAttachmentRecord::fromStored(const QJsonObject &object,
                                                                                 QString *error)
{
    NativeStoredReader r(object);
    NativeChatAttachmentRecord a;
    a.id = r.string(QLatin1String("id"));
    a.name = r.string(QLatin1String("name"));
    a.kind = r.string(QLatin1String("kind"));
    a.textExcerpt = r.string(QLatin1String("textExcerpt"));
    a.byteCount = r.integer(QLatin1String("byteCount"));
    a.storagePath = r.optionalString(QLatin1String("storagePath"));
    // The reader is asked once, after all the fields, so a half-filled record is dropped here and
    // not returned. The caller may pass no error pointer.
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return a;
}

QList<NativeChatSource> NativeChatSource::decode(const QJsonValue &value)
{
    QList<NativeChatSource> out;
    if (!value.isArray())
        return out;
    const QJsonArray array = value.toArray();
    // The whole array is checked before anything is built: one element that is no object voids the
    // list, so [{"text": "a"}, 3] gives no sources at all.
    for (const QJsonValue &v : array)
        if (!v.isObject())
            return {};
    for (const QJsonValue &v : array) {
        const QJsonObject o = v.toObject();
        const QJsonValue text = o.value(QLatin1String("text"));
        // An object without usable text is skipped alone and its neighbours stay. The label
        // default replaces a missing or non-text label, but an empty label is kept.
        if (!text.isString() || text.toString().isEmpty())
            continue;
        const QJsonValue label = o.value(QLatin1String("label"));
        out.append(NativeChatSource{label.isString() ? label.toString() : QStringLiteral("Lecture source"),
                                    text.toString()});
    }
    return out;
}

QJsonObject NativeChatSource::toStored() const
{
    return QJsonObject{{QStringLiteral("label"), label}, {QStringLiteral("text"), text}};
}

std::optional<NativeChatSource> NativeChatSource::fromStored(const QJsonObject &object, QString *error)
{
    NativeStoredReader r(object);
    NativeChatSource s;
    s.label = r.string(QLatin1String("label"));
    s.text = r.string(QLatin1String("text"));
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return s;
}

// value_or alone would hash an unset path like an empty one; has_value adds the difference that
// operator== sees.
size_t qHash(const NativeChatAttachmentRecord &a, size_t seed)
{
    return qHashMulti(seed, a.id, a.name, a.kind, a.textExcerpt, a.byteCount, a.storagePath.value_or(QString()),
                      a.storagePath.has_value());
}

size_t qHash(const NativeChatSource &s, size_t seed)
{
    return qHashMulti(seed, s.label, s.text);
}
