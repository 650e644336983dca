#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// Reading of the strict stored forms (caches): every required key present with its JSON type,
// optional keys absent or null or of their type. The first fault is kept and ends the reading.
class NativeStoredReader
{
public:
    explicit NativeStoredReader(const QJsonObject &object) : m_object(object) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    void fail(const QString &error)
    {
        if (m_error.isEmpty())
            m_error = error;
    }
    // Nested failures carry the path to the faulty key.
    void failNested(const QString &key, const QString &error) { fail(key + QLatin1Char('.') + error); }

    QString string(QLatin1StringView key);
    std::optional<QString> optionalString(QLatin1StringView key);
    qint64 integer(QLatin1StringView key);
    double number(QLatin1StringView key);
    bool boolean(QLatin1StringView key);
    std::optional<bool> optionalBoolean(QLatin1StringView key);
    QStringList strings(QLatin1StringView key);
    QJsonArray array(QLatin1StringView key);
    std::optional<QJsonArray> optionalArray(QLatin1StringView key);
    std::optional<QJsonObject> optionalObject(QLatin1StringView key);
    QJsonObject object(QLatin1StringView key);

    // Reads an array of objects with a record's own stored-form reader.
    template<typename T, typename Reader>
    QList<T> records(const QJsonArray &array, QLatin1StringView key, Reader read)
    {
        QList<T> out;
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size() && ok(); ++i) {
            if (!array.at(i).isObject()) {
                fail(QStringLiteral("%1[%2]: not an object").arg(key).arg(i));
                break;
            }
            QString error;
            std::optional<T> value = read(array.at(i).toObject(), &error);
            if (!value) {
                fail(QStringLiteral("%1[%2].%3").arg(key).arg(i).arg(error));
                break;
            }
            out.append(std::move(*value));
        }
        return out;
    }

private:
    QJsonValue present(QLatin1StringView key, bool required);
    QJsonObject m_object;
    QString m_error;
};

QJsonArray nativeStringsToJson(const QStringList &list);
