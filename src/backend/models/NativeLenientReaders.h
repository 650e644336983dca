#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// Lenient readers of backend JSON. The backend's fields are loosely typed (an id may be text or a
// number, a flag a boolean, a number or a word), so every record is read through these. None of
// them fails: anything missing or mistyped gives the empty text, 0, false or an empty list, and
// callers use that emptiness to fall back to the next key.
//
// An absent key is QJsonValue::Undefined (what QJsonObject::value gives for a missing key).
// All of them are pure and safe from any thread.

// Text of a value, trimmed. Numbers give their decimal text (42 -> "42", 2.5 -> "2.5"), booleans
// "true"/"false", arrays and objects their compact JSON; null and absent give the empty text.
QString nativeString(const QJsonValue &value);
// Signed 64-bit integer: numbers truncated toward zero, booleans 1/0, texts only when they are a
// whole base-10 integer with an optional sign. Everything else (and overflow) gives 0.
qint64 nativeInt(const QJsonValue &value);
// Floating-point number: numbers, booleans 1/0, texts that read whole as a C-locale literal.
double nativeDouble(const QJsonValue &value);
// true for a true boolean, a non-zero number, or the texts "true", "1", "yes" (any case).
bool nativeBool(const QJsonValue &value);
// A list of non-empty texts. Objects inside a list give their first non-empty "title", "summary",
// "text" or "detail"; a single text gives a list of that text.
QStringList nativeStringArray(const QJsonValue &value);
// true when a session title is a meaningless default ("Recording 3", "Untitled meeting", ...).
bool nativeGenericSessionTitle(const QString &title);

// Shorthand for a key of an object.
inline QString nativeString(const QJsonObject &object, QLatin1StringView key)
{
    return nativeString(object.value(key));
}

// The first non-empty of two texts.
inline QString nativeFirstNonEmpty(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : a;
}

// Every run of white space replaced by one blank.
QString nativeCollapseWhitespace(const QString &text);
// The first `count` user-perceived characters of a text.
QString nativeGraphemePrefix(const QString &text, int count);
// Number of user-perceived characters of a text.
int nativeGraphemeCount(const QString &text);

// Time stamps: internet date-time text in UTC without fraction ("2025-03-04T09:15:30Z").
QString nativeTimestamp(const QDateTime &time);
// The current time (Clock::shared()) as such a text.
QString nativeNowText();
// A fresh random UUID in upper-case 8-4-4-4-12 form.
QString nativeUuidText();

// Strict RFC 3339 date-time ("2025-03-04T09:15:30Z", "2025-03-04T10:15:30.25+01:00"). A date
// alone, a time without a zone or a blank in place of "T" give an invalid QDateTime. With
// requireFraction the fraction must be there; with forbidFraction it must not.
enum class NativeFraction { Optional, Required, Forbidden };
QDateTime nativeParseInternetDate(const QString &text, NativeFraction fraction = NativeFraction::Optional);
