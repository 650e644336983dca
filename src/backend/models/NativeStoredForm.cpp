/*
 * Reads typed values out of a stored JSON object and collects failure in the reader instead of
 * returning it from each call. Every getter goes through `present`, which stops looking up keys
 * once something has failed, so a caller can read many fields in a row and test ok() once at the
 * end. Required getters treat a missing or null key as a failure, optional ones as an unset value;
 * a value of the wrong type fails in both. What a getter returns after a failure is a filler and
 * must not be used.
 */
#include "backend/models/NativeStoredForm.h"

QJsonValue NativeStoredReader::present(QLatin1StringView key, bool required)
{
    if (!ok())
        return QJsonValue::Undefined;
    const QJsonValue value = m_object.value(key);
    // Null counts as missing for a required key. For an optional key both pass through, and the
    // caller turns them into nullopt.
    if (required && (value.isUndefined() || value.isNull())) {
        fail(QStringLiteral("%1: key not found").arg(key));
        return QJsonValue::Undefined;
    }
    return value;
}

QString NativeStoredReader::string(QLatin1StringView key)
{
    const QJsonValue v = present(key, true);
    if (!ok())
        return {};
    if (!v.isString())
        fail(QStringLiteral("%1: type mismatch, expected a string").arg(key));
    // A value of another type converts to an empty string here, so ok() is what tells it from a
    // stored empty text.
    return v.toString();
}

std::optional<QString> NativeStoredReader::optionalString(QLatin1StringView key)
{
    const QJsonValue v = present(key, false);
    if (!ok() || v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString()) {
        fail(QStringLiteral("%1: type mismatch, expected a string").arg(key));
        return std::nullopt;
    }
    return v.toString();
}

qint64 NativeStoredReader::integer(QLatin1StringView key)
{
    const QJsonValue v = present(key, true);
    if (!ok())
        return 0;
    // toInteger returns its default when the value is not a whole number, so two different
    // defaults expose that: 1.5 gives 1 and 2 and fails, while a stored 1 gives 1 twice and
    // passes.
    const qint64 a = v.toInteger(1), b = v.toInteger(2);
    if (!v.isDouble() || a != b) {
        fail(QStringLiteral("%1: type mismatch, expected an integer").arg(key));
        return 0;
    }
    return a;
}

double NativeStoredReader::number(QLatin1StringView key)
{
    const QJsonValue v = present(key, true);
    if (!ok())
        return 0;
    if (!v.isDouble())
        fail(QStringLiteral("%1: type mismatch, expected a number").arg(key));
    return v.toDouble();
}

bool NativeStoredReader::boolean(QLatin1StringView key)
{
    const QJsonValue v = present(key, true);
    if (!ok())
        return false;
    // Numbers and texts are not converted: 0 or "true" fails.
    if (!v.isBool())
        fail(QStringLiteral("%1: type mismatch, expected a boolean").arg(key));
    return v.toBool();
}

std::optional<bool> NativeStoredReader::optionalBoolean(QLatin1StringView key)
{
    const QJsonValue v = present(key, false);
    if (!ok() || v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool()) {
        fail(QStringLiteral("%1: type mismatch, expected a boolean").arg(key));
        return std::nullopt;
    }
    return v.toBool();
}

QStringList NativeStoredReader::strings(QLatin1StringView key)
{
    const QJsonArray a = array(key);
    QStringList out;
    out.reserve(a.size());
    for (const QJsonValue &v : a) {
        // One element of another type fails the key and drops the strings read so far. An empty
        // array is valid and gives an empty list.
        if (!v.isString()) {
            fail(QStringLiteral("%1: type mismatch, expected strings").arg(key));
            return {};
        }
        out.append(v.toString());
    }
    return out;
}

QJsonArray NativeStoredReader::array(QLatin1StringView key)
{
    const QJsonValue v = present(key, true);
    if (!ok())
        return {};
    if (!v.isArray())
        fail(QStringLiteral("%1: type mismatch, expected an array").arg(key));
    return v.toArray();
}

std::optional<QJsonArray> NativeStoredReader::optionalArray(QLatin1StringView key)
{
    const QJsonValue v = present(key, false);
    // Unset and empty differ: a missing key gives nullopt, while [] gives an array without
    // elements.
    if (!ok() || v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isArray()) {
        fail(QStringLiteral("%1: type mismatch, expected an array").arg(key));
        return std::nullopt;
    }
    return v.toArray();
}

std::optional<QJsonObject> NativeStoredReader::optionalObject(QLatin1StringView key)
{
    const QJsonValue v = present(key, false);
    if (!ok() || v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isObject()) {
        fail(QStringLiteral("%1: type mismatch, expected an object").arg(key));
        return std::nullopt;
    }
    return v.toObject();
}

QJsonObject NativeStoredReader::object(QLatin1StringView key)
{
    const QJsonValue v = present(key, true);
    if (!ok())
        return {};
    if (!v.isObject())
        fail(QStringLiteral("%1: type mismatch, expected an object").arg(key));
    return v.toObject();
}

// An empty list becomes [], which the required `strings` getter accepts, whereas a left-out key
// would fail there.
QJsonArray nativeStringsToJson(const QStringList &list)
{
    QJsonArray out;
    for (const QString &s : list)
        out.append(s);
    return out;
}
