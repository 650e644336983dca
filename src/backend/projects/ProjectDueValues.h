#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

// The due columns of task rows: a stored due time, a stored due day and the label shown. A due
// time at exactly 17:00 in the user's zone on a task whose wording names no clock time is a
// made-up time: only its day survives, and not even that when the wording says this or next week.
// Every function takes the user's time zone; the application passes the system's.
namespace ProjectCloudMapper {

// The due time when not empty (as `friendlyDate`), else the due day (as `friendlyDateOnly`),
// else the due text unchanged.
QString friendlyDueLabel(const QString &dueAt, const QString &dueDate, const QString &dueText);
// The wording names a clock time ("5pm", "10 a.m.", "17:00").
bool hasExplicitClock(const QString &text);
// data "dueText", data "title", row "title", with white space runs made one space.
QString syntheticDeadlineText(const QJsonObject &row, const QJsonObject &data);
bool isLikelySyntheticDeadlineTime(const QString &value, const QString &text,
                                   const QTimeZone &zone = QTimeZone::systemTimeZone());
QString storedTaskDueAt(const QJsonObject &row, const QJsonObject &data,
                        const QTimeZone &zone = QTimeZone::systemTimeZone());
QString storedTaskDueDate(const QJsonObject &row, const QJsonObject &data,
                          const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace ProjectCloudMapper
