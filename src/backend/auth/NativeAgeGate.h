#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

class Defaults;

// The minimum-age rules applied when a person gives a date of birth, and the 24-hour block on
// this device after a refusal (shared with the account store's age gate through the same key).
// Ages are counted in whole Gregorian years between the starts of the two days in the given
// time zone, which stands for the calendar.
namespace NativeAgeGate {

inline constexpr int minimumAge = 13;
inline constexpr double blockHours = 24;
inline const QString blockedUntilKey = QStringLiteral("tovrin.ageGate.blockedUntil");
QString refusalMessage();

int age(const QDateTime &bornOn, const QDateTime &now, const QTimeZone &calendar);
bool isOldEnough(const QDateTime &bornOn, const QDateTime &now, const QTimeZone &calendar);
// "yyyy-mm-dd" of the date's day in the calendar, zero-padded.
QString birthDateText(const QDateTime &date, const QTimeZone &calendar);
QString birthDateText(const QDate &date);

bool isBlocked(const Defaults &defaults, const QDateTime &now);
void rememberRefusal(Defaults &defaults, const QDateTime &now);

// {"age_confirmed_at": the moment in UTC with whole seconds and "Z", "age_minimum": 13}
QJsonObject confirmationMetadata(const QDateTime &now);

} // namespace NativeAgeGate
