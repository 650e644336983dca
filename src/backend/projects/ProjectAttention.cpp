/*
 * Turns the task rows of the project payload into the sorted list of deadlines that need the
 * user's attention. attentionItems first collapses duplicates through dedupedAttentionRows, then
 * drops tasks that belong to others, are finished or are too old, and builds one display row from
 * each task left. Tasks whose source is "insight" must also find evidence in the session and
 * insight rows of the same payload. Nothing is kept between calls apart from compiled patterns, so
 * the result depends on the arguments, except for the fresh row ids.
 */
#include "backend/projects/ProjectAttention.h"

#include "backend/projects/ProjectDueValues.h"
#include "backend/projects/ProjectRowValues.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUuid>
#include <algorithm>

namespace ProjectAttention {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    return projectString(object.value(QLatin1String(key)));
}

// The pattern is read as Latin-1, so it must hold no character beyond that set. The Unicode option
// widens \b, \s and \d past ASCII.
QRegularExpression caseless(const char *pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

QString sessionIdOf(const QJsonObject &data)
{
    return firstText({text(data, "sourceSessionId"), text(data, "sessionId"), text(data, "source_session_id")});
}

// The day is taken in the given zone, so 2025-03-04T23:00Z becomes 2025-03-05 at UTC+2. The C
// locale keeps the digits the same whatever language the system uses.
QString dayKey(const QDateTime &date, const QTimeZone &zone)
{
    return QLocale::c().toString(date.toTimeZone(zone), QStringLiteral("yyyy-MM-dd"));
}

// Expects currentEmail trimmed and in lower case, as attentionItems passes it. A matching creator
// is enough. Otherwise an assignee's email decides alone, and the name is read only when there is
// none. A task with no assignee and no name counts as the user's, even when currentEmail is empty.
bool taskBelongsToCurrentUser(const QJsonObject &row, const QJsonObject &data, const QString &currentEmail)
{
    const QString creator = firstText({text(data, "createdByEmail"), text(data, "created_by_email")}).toLower();
    if (!creator.isEmpty() && !currentEmail.isEmpty() && creator == currentEmail)
        return true;
    const QString assignee = firstText({text(data, "assignedEmail"), text(data, "assigneeEmail")}).toLower();
    if (!assignee.isEmpty())
        return !currentEmail.isEmpty() && currentEmail == assignee;
    const QString name = firstText({text(data, "assignedMember"), text(data, "ownerName"), text(row, "owner_name")}).toLower();
    return name.isEmpty() || name == QLatin1String("you");
}

// Seconds since 1970, or 0 when no stamp can be read, so such a row loses to one with a later,
// readable stamp.
double attentionRowTime(const QJsonObject &row)
{
    const QJsonObject data = projectData(row);
    const QString stamp = firstText({text(row, "updated_at"), text(data, "updatedAt"), text(row, "created_at"),
                                     text(data, "createdAt")});
    const auto date = parseCloudDate(stamp);
    return date ? date->toMSecsSinceEpoch() / 1000.0 : 0;
}

// Names a deadline by session, title and due day, so that copies saved under different task ids
// meet. Empty for rows that are not insights or lack one of the three parts; those are matched by
// task id alone.
QString attentionDedupeKey(const QJsonObject &row, const QJsonObject &data, const QTimeZone &zone)
{
    if (firstText({text(row, "source"), text(data, "source")}).toLower() != QLatin1String("insight"))
        return {};
    const QString session = sessionIdOf(data);
    if (session.isEmpty())
        return {};
    static const QRegularExpression nonWord(QStringLiteral("[^a-z0-9]+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // Lower case comes first because the pattern keeps just a-z and 0-9. "Send report!" and "send
    // report" both end as "send report".
    QString title = firstText({text(row, "title"), text(data, "title")}).toLower();
    title = title.replace(nonWord, QStringLiteral(" ")).trimmed();
    const QString due = firstText({ProjectCloudMapper::storedTaskDueAt(row, data, zone),
                                   ProjectCloudMapper::storedTaskDueDate(row, data, zone), text(data, "dueText")});
    QString normalizedDue;
    // A readable date shrinks to its day, so a due time and a bare date on the same day give the
    // same key. Wording that is no date is compared as lower-case text with single spaces.
    if (const auto date = parseCloudDate(due, zone))
        normalizedDue = dayKey(*date, zone);
    else
        normalizedDue = due.toLower().replace(spaces, QStringLiteral(" ")).trimmed();
    if (title.isEmpty() || normalizedDue.isEmpty())
        return {};
    return session + QLatin1Char(':') + title + QLatin1Char(':') + normalizedDue;
}

// With today at 20 March, a task due 17 March still shows and one due 16 March does not. Without a
// readable due date the last update decides, or the creation when no update is given: it must not
// lie before the start of 6 March. A task with no readable stamp stays visible.
bool isVisibleOnDeadlinePage(const QString &dueRaw, const QString &createdRaw, const QString &updatedRaw,
                             const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = now.toTimeZone(zone).date();
    if (const auto due = parseCloudDate(dueRaw, zone))
        return due->toTimeZone(zone).date() >= today.addDays(-3);
    const auto stamp = parseCloudDate(updatedRaw.isEmpty() ? createdRaw : updatedRaw, zone);
    if (!stamp)
        return true;
    return *stamp >= today.addDays(-14).startOfDay(zone);
}

bool containsExplicitDeadline(const QJsonValue &value)
{
    const QStringList texts = dataStringArray(value);
    return std::any_of(texts.begin(), texts.end(), hasExplicitDeadlineCue);
}

QString sourceSessionEvidenceText(const QJsonObject &sdata)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QString evidence = text(sdata, "transcript");
    if (evidence.isEmpty())
        evidence = dataStringArray(sdata.value(QLatin1String("transcriptSegments"))).join(QLatin1Char(' '));
    return evidence.replace(spaces, QStringLiteral(" ")).trimmed();
}

// Counts what a reader sees as characters, so a letter with a combining accent, or a joined emoji,
// is one. The finder returns -1 past the end, which stops the loop.
int perceivedLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// Two full passes, so a match in the row's own column wins over a match inside the data of an
// earlier row.
std::optional<QJsonObject> firstById(const QList<QJsonObject> &rows, const char *column, const char *dataKey,
                                     const QString &id)
{
    for (const QJsonObject &row : rows) {
        if (text(row, column) == id)
            return row;
    }
    for (const QJsonObject &row : rows) {
        if (text(projectData(row), dataKey) == id)
            return row;
    }
    return std::nullopt;
}

// Looks for a deadline cue in the session's own insights, then in its insight row. Failing both, a
// transcript of at least eight visible characters is enough, with no cue looked for in it. A blank
// id or an absent session gives false.
bool sourceSessionHasSavedDeadline(const ProjectRowsByTable &rowsByTable, const QString &sessionId)
{
    const QString sid = sessionId.trimmed();
    if (sid.isEmpty())
        return false;
    const auto session = firstById(rowsByTable.value(QStringLiteral("tovrin_sessions")), "id", "id", sid);
    if (!session)
        return false;
    const QJsonObject sdata = projectData(*session);
    const QJsonValue insightsValue = sdata.value(QLatin1String("insights"));
    const QJsonObject insights = insightsValue.isObject() ? insightsValue.toObject() : QJsonObject();
    if (containsExplicitDeadline(insights.value(QLatin1String("deadlines"))))
        return true;
    const auto insight = firstById(rowsByTable.value(QStringLiteral("tovrin_insights")), "session_id", "sessionId", sid);
    if (insight && containsExplicitDeadline(projectData(*insight).value(QLatin1String("deadlines"))))
        return true;
    return perceivedLength(sourceSessionEvidenceText(sdata)) >= 8;
}

// "open" becomes "Open", "in progress" "In Progress".
QString capitalizedWords(const QString &status)
{
    QString out = status.toLower();
    bool start = true;
    for (QChar &c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

} // namespace

bool hasExplicitDeadlineCue(const QString &input)
{
    const QString t = input.trimmed();
    if (t.isEmpty())
        return false;
    // Checked before the cues, so "no deadline this week" is refused although "this week" would
    // match.
    static const QRegularExpression refusal = caseless("\\b(no deadline|none mentioned|not mentioned|no due date)\\b");
    if (refusal.match(t).hasMatch())
        return false;
    // One match is enough. "by Friday", "in 3 days" and "Mar 4, 2025" all match, while "Friday"
    // alone does not. In the last pattern the weekday or number must follow "due" or "deadline" on
    // the same line, because the dot does not cross line breaks.
    static const QList<QRegularExpression> cues = {
        caseless("\\b(today|tomorrow|tonight|this week|next week)\\b"),
        caseless("\\b(?:after|in|within)\\s+(?:one|two|three|four|five|six|seven|\\d+)\\s+days?\\b"),
        caseless("\\b(jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|jun(?:e)?|jul(?:y)?|aug(?:ust)?|"
                 "sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\\s+\\d{1,2}(?:\\s*,?\\s*\\d{4})?\\b"),
        QRegularExpression(QStringLiteral("\\b\\d{1,2}[/-]\\d{1,2}(?:[/-]\\d{2,4})?\\b|\\b\\d{4}-\\d{2}-\\d{2}\\b"),
                           QRegularExpression::UseUnicodePropertiesOption),
        caseless("\\b(?:by|before|on|next)\\s+(?:sunday|monday|tuesday|wednesday|thursday|friday|saturday)\\b"),
        caseless("\\b(?:due|deadline)\\b.*\\b(?:sunday|monday|tuesday|wednesday|thursday|friday|saturday|"
                 "\\d{1,2}(?::\\d{2})?\\s*(?:am|pm)?)\\b"),
    };
    return std::any_of(cues.begin(), cues.end(), [&](const QRegularExpression &cue) { return cue.match(t).hasMatch(); });
}

QList<QJsonObject> dedupedAttentionRows(const QList<QJsonObject> &rows, const QTimeZone &zone)
{
    QList<QJsonObject> result;
    QHash<QString, qsizetype> byKey;
    QHash<QString, qsizetype> byId;
    for (const QJsonObject &row : rows) {
        const QJsonObject data = projectData(row);
        const QString taskId = firstText({text(row, "id"), text(data, "id")});
        const QString key = attentionDedupeKey(row, data, zone);
        // The index in result of the row this one repeats. The deadline key is tried before the
        // task id.
        std::optional<qsizetype> slot;
        if (!key.isEmpty() && byKey.contains(key))
            slot = byKey.value(key);
        else if (!taskId.isEmpty() && byId.contains(taskId))
            slot = byId.value(taskId);
        if (slot) {
            // On equal times the later row in the input wins, which also settles two rows without
            // a readable stamp. Replacing in place keeps the position of the first one.
            if (attentionRowTime(row) >= attentionRowTime(result.at(*slot)))
                result[*slot] = row;
        } else {
            slot = result.size();
            result.append(row);
        }
        // Both names are recorded even when the row lost. If row b joined row a by key, a third
        // row with b's id and no key still lands in the same slot.
        if (!taskId.isEmpty())
            byId.insert(taskId, *slot);
        if (!key.isEmpty())
            byKey.insert(key, *slot);
    }
    return result;
}

QList<AttentionRowData> attentionItems(const ProjectRowsByTable &rowsByTable, const QString &userEmail,
                                       const QDateTime &now, const QTimeZone &zone)
{
    // Collapsing comes before the filters, so when the newest copy of a task is done, an older
    // open copy does not bring it back.
    const QList<QJsonObject> rows = dedupedAttentionRows(rowsByTable.value(QStringLiteral("tovrin_tasks")), zone);
    const QString email = userEmail.trimmed().toLower();
    QList<AttentionRowData> items;
    for (const QJsonObject &row : rows) {
        const QJsonObject data = projectData(row);
        if (!taskBelongsToCurrentUser(row, data, email))
            continue;
        const QString status = firstText({text(row, "status"), text(data, "status"), QStringLiteral("open")});
        const QString closed = status.trimmed().toLower();
        if (closed == QLatin1String("done") || closed == QLatin1String("completed") || closed == QLatin1String("closed"))
            continue;
        const QString title = firstText({text(row, "title"), text(data, "title"), QStringLiteral("Untitled task")});
        const QString source = firstText({text(row, "source"), text(data, "source")});
        const QString dueAt = ProjectCloudMapper::storedTaskDueAt(row, data, zone);
        const QString dueDay = ProjectCloudMapper::storedTaskDueDate(row, data, zone);
        // A due time is preferred to a bare due day. Wording in dueText does not count as a date
        // here, so a task with that alone is treated as undated.
        const QString dueRaw = dueAt.isEmpty() ? dueDay : dueAt;
        if (!isVisibleOnDeadlinePage(dueRaw, firstText({text(row, "created_at"), text(data, "createdAt")}),
                                     firstText({text(row, "updated_at"), text(data, "updatedAt")}), now, zone))
            continue;
        const QString dueText = text(data, "dueText");
        QString label = ProjectCloudMapper::friendlyDueLabel(dueAt, dueDay, dueText);
        if (label.isEmpty())
            label = dueText.isEmpty() ? capitalizedWords(status) : dueText;
        const QString sourceSessionId = sessionIdOf(data);
        if (source.trimmed().toLower() == QLatin1String("insight")
            && !sourceSessionHasSavedDeadline(rowsByTable, sourceSessionId))
            continue;

        AttentionRowData item;
        // New on each call, so it cannot be used to recognise a row after a reload; taskId serves
        // for that.
        item.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        item.title = title;
        item.dueDate = label;
        const bool dated = !dueRaw.isEmpty();
        item.icon = dated ? QStringLiteral("calendar.badge.clock") : QStringLiteral("checkmark.square");
        item.tint = dated ? AttentionRowData::Tint::red : AttentionRowData::Tint::yellow;
        item.dueRaw = dueRaw;
        // Keys are compared as text. "2025-03-04" sorts before "9999-call bank", so undated tasks
        // follow the dated ones, by title.
        item.sortKey = dated ? dueRaw : QStringLiteral("9999-") + title.toLower();
        item.sourceSessionId = sourceSessionId;
        item.projectId = firstText({text(row, "project_id"), text(data, "projectId")});
        item.taskId = firstText({text(row, "id"), text(data, "id")});
        items.append(item);
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const AttentionRowData &a, const AttentionRowData &b) { return a.sortKey < b.sortKey; });
    return items;
}

} // namespace ProjectAttention
