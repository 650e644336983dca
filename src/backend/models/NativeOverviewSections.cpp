/*
 * Reads the overview lists and the marks on summary lines from loosely typed backend JSON, and
 * converts both to and from the stored form. The backend readers skip bad elements and keep the
 * rest, while the fromStored readers reject the whole value on a bad field. The hashes cover the
 * members that equality compares, so a new member belongs in both.
 */
#include "backend/models/NativeOverviewSections.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeStoredForm.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QSet>
#include <cmath>

namespace {
// Takes text elements and skips others, where nativeStringArray would also draw text out of
// objects: ["a ", 5, "  "] gives ["a"]. A value that is no array gives an empty list.
QStringList lines(const QJsonValue &value)
{
    QStringList out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &v : value.toArray()) {
        if (!v.isString())
            continue;
        const QString line = v.toString().trimmed();
        if (!line.isEmpty())
            out.append(line);
    }
    return out;
}
} // namespace

std::optional<NativeOverviewSections> NativeOverviewSections::fromBackend(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue ideas = o.value(QLatin1String("ideas"));
    const QJsonValue planChanges = o.value(QLatin1String("planChanges"));
    const QJsonValue updates = o.value(QLatin1String("updates"));
    // One array is enough, even an empty one: {"ideas": []} gives a value with three empty lists,
    // which differs from having no sections at all.
    if (!ideas.isArray() && !planChanges.isArray() && !updates.isArray())
        return std::nullopt;
    return NativeOverviewSections{lines(ideas), lines(planChanges), lines(updates)};
}

QJsonObject NativeOverviewSections::dictionary() const
{
    return QJsonObject{{QStringLiteral("ideas"), nativeStringsToJson(ideas)},
                       {QStringLiteral("planChanges"), nativeStringsToJson(planChanges)},
                       {QStringLiteral("updates"), nativeStringsToJson(updates)}};
}

std::optional<NativeOverviewSections> NativeOverviewSections::fromStored(const QJsonObject &object, QString *error)
{
    NativeStoredReader r(object);
    NativeOverviewSections s;
    s.ideas = r.strings(QLatin1String("ideas"));
    s.planChanges = r.strings(QLatin1String("planChanges"));
    s.updates = r.strings(QLatin1String("updates"));
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return s;
}

QJsonObject NativeSummaryChange::toStored() const
{
    return QJsonObject{{QStringLiteral("index"), index}, {QStringLiteral("kind"), kind}};
}

std::optional<NativeSummaryChange> NativeSummaryChange::fromStored(const QJsonObject &object, QString *error)
{
    NativeStoredReader r(object);
    NativeSummaryChange c;
    c.index = r.integer(QLatin1String("index"));
    c.kind = r.string(QLatin1String("kind"));
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return c;
}

size_t qHash(const NativeOverviewSections &s, size_t seed)
{
    return qHashMulti(seed, s.ideas, s.planChanges, s.updates);
}

size_t qHash(const NativeSummaryChange &c, size_t seed)
{
    return qHashMulti(seed, c.index, c.kind);
}

// Keeps at most one mark for each summary line, in the order received. With count 3, index 1.9 is
// cut to 1, while 3 and -1 are dropped as out of range.
QList<NativeSummaryChange> nativeSummaryChanges(const QJsonValue &value, qsizetype count)
{
    QList<NativeSummaryChange> out;
    if (!value.isArray())
        return out;
    QSet<qint64> used;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        const QJsonValue rawIndex = o.value(QLatin1String("index"));
        if (!rawIndex.isDouble())
            continue;
        const double d = std::trunc(rawIndex.toDouble());
        // The range is checked while the number is still a double, because converting one that
        // does not fit to qint64 is undefined.
        if (!std::isfinite(d) || d < 0 || d >= double(count))
            continue;
        const qint64 index = qint64(d);
        if (used.contains(index))
            continue;
        // The kind must match one of the three texts exactly, including case, once trimmed.
        const QString kind = nativeString(o.value(QLatin1String("kind")));
        if (kind != QLatin1String("New direction") && kind != QLatin1String("Added")
            && kind != QLatin1String("To think about"))
            continue;
        // The index is claimed after the kind has passed, so an entry with an unknown kind does
        // not block a later good entry for the same line.
        used.insert(index);
        out.append(NativeSummaryChange{index, kind});
    }
    return out;
}
