#pragma once

#include "platform/TovrinError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Reading JSON all or nothing: a missing or null key is absent, a required one that is absent
// fails, and a value of the wrong JSON type fails wherever it stands. Failures throw a
// TovrinError-derived E whose sentence names the key's path. Unknown keys are ignored.
template<typename E>
class StrictJsonReader
{
public:
    StrictJsonReader(QJsonObject object, QString path) : m_object(std::move(object)), m_path(std::move(path)) {}

    // The reader of a whole reply, which must be one JSON object.
    static StrictJsonReader document(const QByteArray &json)
    {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw E(QStringLiteral("The reply could not be read: %1.").arg(parseError.errorString()));
        if (!document.isObject())
            throw E(QStringLiteral("The reply could not be read: it is not an object."));
        return StrictJsonReader(document.object(), {});
    }

    static QJsonObject object(const QJsonValue &value, const QString &path)
    {
        if (!value.isObject())
            fail(path, QStringLiteral("an object"));
        return value.toObject();
    }

    std::optional<QString> text(const QString &key) const
    {
        const QJsonValue v = value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString())
            fail(at(key), QStringLiteral("text"));
        return v.toString();
    }
    QString requiredText(const QString &key) const { return required(key, text(key)); }

    std::optional<bool> flag(const QString &key) const
    {
        const QJsonValue v = value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isBool())
            fail(at(key), QStringLiteral("true or false"));
        return v.toBool();
    }

    // A JSON number with an integral value that fits 64 bits.
    std::optional<qint64> integer(const QString &key) const
    {
        const QJsonValue v = value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        // A non-integral number answers each default with itself, so two defaults tell it apart.
        if (!v.isDouble() || v.toInteger(0) != v.toInteger(1))
            fail(at(key), QStringLiteral("a whole number"));
        return v.toInteger();
    }

    std::optional<double> number(const QString &key) const
    {
        const QJsonValue v = value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isDouble())
            fail(at(key), QStringLiteral("a number"));
        return v.toDouble();
    }

    template<typename T>
    std::optional<T> record(const QString &key, const std::function<T(const StrictJsonReader &)> &read) const
    {
        const QJsonValue v = value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return read(StrictJsonReader(object(v, at(key)), at(key)));
    }

    // A list whose every element reads; one that does not fails the list and the reply.
    template<typename T>
    std::optional<QList<T>> list(const QString &key, const std::function<T(const QJsonValue &, const QString &)> &read) const
    {
        const QJsonValue v = value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isArray())
            fail(at(key), QStringLiteral("a list"));
        QList<T> items;
        const QJsonArray array = v.toArray();
        items.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i)
            items.append(read(array.at(i), QStringLiteral("%1[%2]").arg(at(key)).arg(i)));
        return items;
    }

    template<typename T>
    std::optional<QList<T>> records(const QString &key, const std::function<T(const StrictJsonReader &)> &read) const
    {
        return list<T>(key, [&read](const QJsonValue &element, const QString &path) {
            return read(StrictJsonReader(object(element, path), path));
        });
    }

    std::optional<QStringList> texts(const QString &key) const
    {
        const auto items = list<QString>(key, [](const QJsonValue &element, const QString &path) {
            if (!element.isString())
                fail(path, QStringLiteral("text"));
            return element.toString();
        });
        if (!items)
            return std::nullopt;
        return QStringList(*items);
    }

    template<typename T>
    T required(const QString &key, std::optional<T> v) const
    {
        if (!v)
            throw E(QStringLiteral("The reply could not be read: \"%1\" is missing.").arg(at(key)));
        return std::move(*v);
    }

    [[noreturn]] static void fail(const QString &path, const QString &expected)
    {
        throw E(QStringLiteral("The reply could not be read: \"%1\" is not %2.").arg(path, expected));
    }

private:
    QJsonValue value(const QString &key) const { return m_object.value(key); }
    QString at(const QString &key) const { return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key; }

    QJsonObject m_object;
    QString m_path;
};
