/*
 * Filters repeated deadline texts and builds an unsaved task from a single row. Both steps form a
 * key from session, action and due part, but the filter works from the raw wording while the task
 * id uses the parsed title and date. Rows the filter keeps apart can therefore still end up with
 * the same task id.
 */
#include "sessions/deadlines/DeadlineRows.h"

#include "sessions/deadlines/DeadlineReader.h"
#include "sessions/deadlines/DeadlineSupport.h"
#include "sessions/deadlines/DeadlineTitles.h"

#include <QSet>

namespace Deadlines {

namespace {

// An empty result means there is no usable key. The filter then drops the row, while fallbackTask
// hashes other text instead.
QString rowKey(const DeadlineContext &context, const QString &actionKey, const QString &dueKey)
{
    if (actionKey.isEmpty() || dueKey.isEmpty())
        return QString();
    return context.sessionId + u':' + actionKey + u':' + dueKey;
}

} // namespace

QString deadlineCleanText(const QString &text)
{
    static const QRegularExpression whitespace = Support::pattern(QStringLiteral("\\s+"));
    QString clean = text;
    clean.replace(whitespace, QStringLiteral(" "));
    return clean.trimmed();
}

// The placeholder keeps the due part from being empty, so in the filter below a key can be missing
// only because the action key is empty.
QString deadlineDueWord(const QString &text)
{
    const QString words = deadlineWordForm(text);
    return words.isEmpty() ? QStringLiteral("no-deadline") : words;
}

QStringList uniqueProvidedDeadlineRows(const DeadlineContext &context, const QStringList &rows)
{
    // Keyed by the row's wording alone (its week or its due words), never by the date read from
    // it: two wordings of one date are both kept here.
    QStringList unique;
    QSet<QString> seen;
    for (const QString &row : rows) {
        const auto week = weekDeadlineDisplayInfo(context, row + u' ' + row, context.sessionDate);
        const QString key = rowKey(context, deadlineActionKey(row, row), week ? week->key : deadlineDueWord(row));
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        unique.append(row);
    }
    return unique;
}

ProjectCloudTask fallbackTask(
    const DeadlineContext &context, const QString &row, int index, const DeadlineProfile &profile)
{
    const QString cleaned = deadlineCleanText(row);
    const DeadlineInfo info = parsedDeadlineInfo(context, cleaned);
    QString title = deadlineTaskTitle(cleaned);
    // Each step runs only if the one before gave nothing, ending with the whole cleaned row.
    if (title.isEmpty())
        title = fallbackDeadlineActionTitle(cleaned, cleaned);
    if (title.isEmpty())
        title = cleaned;

    // Keyed by the task's title and the date read from the row, so the saved task keeps this id.
    const QString actionKey = deadlineActionKey(title, cleaned);
    // The most specific shared form comes first: week, instant, day, then the words. "Send slides:
    // May 3, 2024" has no week and no time, so its due key is "2024-05-03". Changing this order
    // changes the ids of tasks already saved.
    QString dueKey;
    if (const auto week = weekDeadlineDisplayInfo(context, cleaned + u' ' + title, context.sessionDate))
        dueKey = week->key;
    else if (!info.dueAt.isEmpty())
        dueKey = info.dueAt;
    else if (!info.dueDate.isEmpty())
        dueKey = info.dueDate;
    else
        dueKey = deadlineDueWord(cleaned);
    QString idSource = rowKey(context, actionKey, dueKey);
    if (idSource.isEmpty())
        idSource = cleaned;
    // The position enters the id only when the cleaned row is empty too; otherwise reordering rows
    // would change their ids.
    if (idSource.isEmpty())
        idSource = QString::number(index);

    const QString email = profile.email.toLower();
    ProjectCloudTask task;
    task.id = QStringLiteral("deadline-") + context.sessionId + u'-' + stableDeadlineHash(idSource);
    task.title = title.isEmpty() ? QStringLiteral("Untitled deadline") : title;
    task.owner = QStringLiteral("You");
    task.status = QStringLiteral("open");
    task.dueLabel = cleaned;
    task.dueAt = info.dueAt;
    task.dueDate = info.dueDate;
    task.duePrecision = info.duePrecision.isEmpty() ? QStringLiteral("text") : info.duePrecision;
    task.ownerUserId = profile.id;
    task.assignedEmail = email;
    task.assignedUserId = profile.id;
    task.createdByUserId = profile.id;
    task.createdByEmail = email;
    task.source = QStringLiteral("insight");
    task.sourceSessionId = context.sessionId;
    task.sourceSessionTitle = context.sessionTitle;
    task.sourceSessionDate = context.sessionDate;
    task.dueText = cleaned;
    // Both stamps repeat the session's date text instead of reading the clock, so building the
    // task again gives the same values.
    task.createdAt = context.sessionDate;
    task.updatedAt = context.sessionDate;
    return task;
}

} // namespace Deadlines
