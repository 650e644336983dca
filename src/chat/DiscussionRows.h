#pragma once

#include "backend/models/NativeDiscussionMessage.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

// The rules the discussion threads draw their rows by: message dates, the time and day texts,
// the avatar colour, day dividers and grouping. Pure; any thread.

// A message date: RFC 3339 with or without a fraction of a second; none otherwise.
std::optional<QDateTime> discussionDate(const QString &createdAt);

// Abbreviated month and day (and the year when asked) in the locale's own order and words.
QString discussionMonthDay(const QDate &date, bool withYear, const QLocale &locale = QLocale::system());

// The time of day alone, short style; "" for an unreadable date.
QString discussionTimeText(const QString &createdAt, const QLocale &locale = QLocale::system(),
                           const QTimeZone &zone = QTimeZone::systemTimeZone());

// The divider label: "Today", "Yesterday", month and day this year, else with the year; "" without a date.
QString discussionDayLabel(const std::optional<QDateTime> &date, const QDateTime &now,
                           const QLocale &locale = QLocale::system(),
                           const QTimeZone &zone = QTimeZone::systemTimeZone());

// The avatar hue in [0, 1): h = (h * 31 + scalar) mod 360 over the seed's Unicode scalars, / 360.
double discussionAvatarHue(const QString &seed);

// A day divider stands above the message at i: always for the first, never next to an
// unreadable date, else when the day changes.
bool discussionStartsDay(const QList<NativeDiscussionMessage> &messages, qsizetype i,
                         const QTimeZone &zone = QTimeZone::systemTimeZone());

// The message at i continues the one before: same author, same day, under 300 s later (a
// negative gap counts too).
bool discussionIsGrouped(const QList<NativeDiscussionMessage> &messages, qsizetype i,
                         const QTimeZone &zone = QTimeZone::systemTimeZone());
