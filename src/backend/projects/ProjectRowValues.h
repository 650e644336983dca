#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// Lenient readers of project row values. Rows arrive as untyped JSON: a value of an unexpected
// type reads as empty, and nothing here fails.

// A string trimmed; a number (also a Boolean, as 1 or 0) as its decimal text; else empty.
QString projectString(const QJsonValue &value);
// The value when it is a list, else the empty list.
QJsonArray projectArray(const QJsonValue &value);
// The texts of a list: strings trimmed, objects by their "text", "title", "body" or "status";
// empty texts left out, order and repeats kept. Anything but a list gives the empty list.
QStringList dataStringArray(const QJsonValue &value);

// A row's "data" object, empty when missing or not an object.
QJsonObject projectData(const QJsonObject &row);
// The first non-empty of the given texts, else empty.
QString firstText(std::initializer_list<QString> texts);

// A date of the cloud rows: "yyyy-MM-dd" as the start of that local day, else an RFC 3339
// date-time with or without fractional seconds.
std::optional<QDateTime> parseCloudDate(const QString &text);
// The same with a bare day read in the given zone.
std::optional<QDateTime> parseCloudDate(const QString &text, const QTimeZone &zone);
// Month, day and short time in the user's locale; a bare day as month, day and year; unreadable
// text unchanged.
QString friendlyDate(const QString &text);
QString friendlyDateOnly(const QString &text);
