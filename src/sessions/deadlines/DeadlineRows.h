#pragma once

#include "backend/projects/ProjectRecords.h"
#include "sessions/deadlines/DeadlineInfo.h"

#include <QString>
#include <QStringList>

// The deadline texts of a session record as checklist tasks that are not saved yet.
namespace Deadlines {

// The signed-in profile as stored on tasks made here.
struct DeadlineProfile
{
    QString id;
    QString email;
};

// Every run of white space one blank, trimmed.
QString deadlineCleanText(const QString &text);
// The word form of the text, or "no-deadline" when that is empty.
QString deadlineDueWord(const QString &text);
// The rows without repeats: the first row of each key of session id, action key and due key
// (the row's week, else its due word); a row without a key is dropped.
QStringList uniqueProvidedDeadlineRows(const DeadlineContext &context, const QStringList &rows);
// The record's deadline texts ready for the checklist: clean, not blank, without repeats.
QStringList providedDeadlineRows(const DeadlineContext &context, const QStringList &rows);
// The unsaved task of one row at position `index`. Its id depends only on the session id and
// the row, so the task saved from it later keeps the same id.
ProjectCloudTask fallbackTask(
    const DeadlineContext &context, const QString &row, int index, const DeadlineProfile &profile);

} // namespace Deadlines
