/*
 * Reads action items from loosely shaped insights, cleans their owners and converts them to and
 * from JSON. nativeActionArray accepts plain texts and objects side by side and keeps only items
 * that end up with a title. The backend form repeats the next step under two keys, while the
 * stored form has one key per field and is read back through an error-collecting reader. An item's
 * id is computed from its texts and not stored.
 */
#include "backend/models/NativeInsightAction.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeStoredForm.h"

#include <QHashFunctions>
#include <QJsonArray>

// The id follows the content: editing the title, summary or next step changes it, a new status or
// owner does not, and two items with the same three texts share one id.
QString NativeInsightAction::id() const
{
    return title + u'|' + summary + u'|' + nextStep;
}

QJsonObject NativeInsightAction::dictionary() const
{
    return QJsonObject{{QStringLiteral("title"), title},       {QStringLiteral("summary"), summary},
                       {QStringLiteral("owner"), owner},       {QStringLiteral("priority"), priority},
                       {QStringLiteral("category"), category}, {QStringLiteral("status"), status},
                       {QStringLiteral("next_step"), nextStep}, {QStringLiteral("nextStep"), nextStep},
                       {QStringLiteral("why"), why},           {QStringLiteral("evidence"), evidence}};
}

// Each key here must match one read in fromStored(); the next step is stored under "nextStep"
// only.
QJsonObject NativeInsightAction::toStored() const
{
    return QJsonObject{{QStringLiteral("title"), title},       {QStringLiteral("summary"), summary},
                       {QStringLiteral("owner"), owner},       {QStringLiteral("priority"), priority},
                       {QStringLiteral("category"), category}, {QStringLiteral("status"), status},
                       {QStringLiteral("nextStep"), nextStep}, {QStringLiteral("why"), why},
                       {QStringLiteral("evidence"), evidence}};
}

std::optional<NativeInsightAction> NativeInsightAction::fromStored(const QJsonObject &object, QString *error)
{
    NativeStoredReader r(object);
    NativeInsightAction a;
    a.title = r.string(QLatin1String("title"));
    a.summary = r.string(QLatin1String("summary"));
    a.owner = r.string(QLatin1String("owner"));
    a.priority = r.string(QLatin1String("priority"));
    a.category = r.string(QLatin1String("category"));
    a.status = r.string(QLatin1String("status"));
    a.nextStep = r.string(QLatin1String("nextStep"));
    a.why = r.string(QLatin1String("why"));
    a.evidence = r.string(QLatin1String("evidence"));
    // One check after all the reads covers every field, so a caller gets a complete action or
    // none.
    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return a;
}

size_t qHash(const NativeInsightAction &a, size_t seed)
{
    return qHashMulti(seed, a.title, a.summary, a.owner, a.priority, a.category, a.status, a.nextStep, a.why,
                      a.evidence);
}

QString nativeActionOwner(const QJsonValue &value)
{
    // Entries must be lower case, since the owner is lower-cased before the lookup. The whole text
    // has to match: "TBD" and "The Team" give an empty owner, while "Team Blue" is returned with
    // its own capitals.
    static const QStringList nobody = {
        QStringLiteral("unknown"), QStringLiteral("unclear"), QStringLiteral("team"),     QStringLiteral("the team"),
        QStringLiteral("speaker"), QStringLiteral("we"),      QStringLiteral("you"),      QStringLiteral("they"),
        QStringLiteral("everyone"), QStringLiteral("none"),   QStringLiteral("n/a"),      QStringLiteral("tbd"),
        QStringLiteral("user"),    QStringLiteral("the user"), QStringLiteral("recorder"),
    };
    const QString owner = nativeString(value);
    return nobody.contains(owner.toLower()) ? QString() : owner;
}

QList<NativeInsightAction> nativeActionArray(const QJsonValue &value)
{
    QList<NativeInsightAction> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue &element : value.toArray()) {
        NativeInsightAction a;
        // A plain text becomes an item with just a title; the other fields stay empty, and blank
        // text gives no item.
        if (element.isString()) {
            a.title = element.toString().trimmed();
            if (a.title.isEmpty())
                continue;
        } else if (element.isObject()) {
            const QJsonObject o = element.toObject();
            a.title = nativeString(o.value(QLatin1String("title")));
            a.summary = nativeString(o.value(QLatin1String("summary")));
            // "next_step" goes before "nextStep". Both it and the summary must be read before the
            // title, which may borrow from them.
            a.nextStep = nativeFirstNonEmpty(nativeString(o.value(QLatin1String("next_step"))),
                                             nativeString(o.value(QLatin1String("nextStep"))));
            // The summary is tried first, then the next step. The borrowed text also stays in its
            // own field: {"next_step": "Send slides"} gives that title and the id "Send
            // slides||Send slides".
            if (a.title.isEmpty())
                a.title = nativeFirstNonEmpty(a.summary, a.nextStep);
            // An owner, a reason or evidence alone does not make an item.
            if (a.title.isEmpty())
                continue;
            a.owner = nativeActionOwner(o.value(QLatin1String("owner")));
            a.priority = nativeString(o.value(QLatin1String("priority")));
            a.category = nativeString(o.value(QLatin1String("category")));
            a.status = nativeString(o.value(QLatin1String("status")));
            a.why = nativeString(o.value(QLatin1String("why")));
            a.evidence = nativeString(o.value(QLatin1String("evidence")));
        } else {
            // Numbers, booleans, nulls and nested arrays are passed over without affecting the
            // other elements.
            continue;
        }
        out.append(std::move(a));
    }
    return out;
}
