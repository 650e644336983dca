#pragma once

#include "backend/projects/AttentionRowData.h"
#include "backend/projects/ProjectCloudMapper.h"

#include <QDateTime>
#include <QTimeZone>

// The needs-attention list: the signed-in user's open deadlines, one row per task, from the
// task rows of the project payload (with the session and insight rows as evidence for tasks
// that came from a session's insights).
namespace ProjectAttention {

// Duplicates collapsed, then the user's open, recent and trusted tasks, sorted by due text
// (undated ones after, by title). `now` and `zone` fix "today"; the store passes the clock's
// time and the system's zone.
QList<AttentionRowData> attentionItems(const ProjectRowsByTable &rowsByTable, const QString &userEmail,
                                       const QDateTime &now, const QTimeZone &zone = QTimeZone::systemTimeZone());
// Each deadline once, at the position of its first row, filled by its most recently updated row.
QList<QJsonObject> dedupedAttentionRows(const QList<QJsonObject> &rows,
                                        const QTimeZone &zone = QTimeZone::systemTimeZone());
// The wording carries a deadline cue (a day word, a count of days, a date, a weekday after by,
// before, on or next, or due/deadline followed by a weekday or a number) and no refusal.
bool hasExplicitDeadlineCue(const QString &text);

} // namespace ProjectAttention
