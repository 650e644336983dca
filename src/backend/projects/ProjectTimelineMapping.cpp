/*
 * Turns a project's "data" object and its display object into timeline items and lines of text.
 * The list functions walk an array and keep, in order, the entries that their one-entry reader
 * accepts; the rest are dropped without an error. Data and display entries have separate readers
 * because they name and rank their keys differently. In both, the first key with text wins, so the
 * order of keys inside `firstText` is part of the behaviour.
 */
#include "backend/projects/ProjectCloudMapper.h"
#include "backend/projects/ProjectRowValues.h"

#include <QLocale>
#include <QTimeZone>

namespace ProjectCloudMapper {

namespace {

QString text(const QJsonObject &object, const char *key)
{
    return projectString(object.value(QLatin1String(key)));
}

std::optional<ProjectCloudTimelineItem> dataTimelineItem(const QJsonValue &value)
{
    // An entry that is a plain string becomes an empty object, has no title and is dropped; the
    // display reader accepts such lines.
    const QJsonObject entry = value.toObject();
    const QString kind = firstText({text(entry, "itemType"), text(entry, "sourceType")}).toLower();
    // A part of the word is enough: "Project_File" is lower-cased to "project_file" and counts as
    // a file.
    const bool isFile = kind.contains(QLatin1String("file"));
    const QString title = firstText({text(entry, "title"), text(entry, "fileName"), text(entry, "status")});
    if (title.isEmpty())
        return std::nullopt;
    ProjectCloudTimelineItem item;
    item.badge = isFile ? QStringLiteral("F") : QStringLiteral("M");
    item.title = title;
    // Never empty: without any date the subtitle reads "No date".
    item.subtitle = formatTimelineDate(firstText(
        {text(entry, "date"), text(entry, "occurredAt"), text(entry, "sourceDate"), text(entry, "createdAt")}));
    // The changes serve only when there is neither context nor summary; "Scope cut" and "Date
    // moved" become "Scope cut Date moved".
    item.detail = firstText({text(entry, "context"), text(entry, "summary"),
                             dataStringArray(entry.value(QLatin1String("changes"))).join(QLatin1Char(' '))});
    item.sourceType = kind;
    // A file entry gets no session id, even when it carries one of these keys.
    if (!isFile)
        item.sessionId = firstText({text(entry, "sessionId"), text(entry, "sourceSessionId"),
                                    text(entry, "source_session_id"), text(entry, "sourceId")});
    return item;
}

std::optional<ProjectCloudTimelineItem> displayTimelineItem(const QJsonValue &value)
{
    ProjectCloudTimelineItem item;
    if (value.isString()) {
        const QString line = value.toString().trimmed();
        if (line.isEmpty())
            return std::nullopt;
        item.badge = QStringLiteral("M");
        item.title = line;
        item.sourceType = QStringLiteral("memory");
        return item;
    }
    const QJsonObject entry = value.toObject();
    // Not the order of the data entries: a display entry names its source first.
    const QString kind = firstText({text(entry, "sourceType"), text(entry, "itemType"), text(entry, "type")}).toLower();
    const bool isFile = kind.contains(QLatin1String("file"));
    const bool isMeeting = kind.contains(QLatin1String("meeting")) || kind.contains(QLatin1String("session"));
    const QString title = firstText({text(entry, "title"), text(entry, "text")});
    if (title.isEmpty())
        return std::nullopt;
    item.badge = firstText({text(entry, "badge"), isFile ? QStringLiteral("F") : QStringLiteral("M")});
    item.title = title;
    // Shown as delivered: a display entry's subtitle is not formatted as a date and may be empty.
    item.subtitle = text(entry, "subtitle");
    item.detail = firstText({text(entry, "detail"), text(entry, "meta")});
    item.sourceType = kind;
    // The general "sourceId" counts as a session only when the kind says meeting or session. An
    // entry of kind "task" with "sourceId" 42 keeps an empty session id.
    item.sessionId = firstText({text(entry, "sessionId"), text(entry, "sourceSessionId"), text(entry, "source_session_id"),
                                isMeeting ? text(entry, "sourceId") : QString()});
    item.itemId = text(entry, "id");
    item.fileId = text(entry, "fileId");
    item.contributorUserId = firstText({text(entry, "contributedByUserId"), text(entry, "createdByUserId")});
    return item;
}

// Joins label, body and at most two changes. The date "2024-05-01T09:00:00Z", the status "Scope
// agreed" and the changes a, b and c give "May 1, 2024, 09:00 UTC: Scope agreed Changed: a; b".
QString evolutionLine(const QJsonValue &value)
{
    if (value.isString())
        return value.toString(); // as written, not trimmed
    const QJsonObject entry = value.toObject();
    const QString date =
        firstText({text(entry, "date"), text(entry, "occurredAt"), text(entry, "sourceDate"), text(entry, "createdAt")});
    // The test for an empty date is needed: `formatTimelineDate` would answer "No date", and the
    // title would never be reached.
    const QString label =
        firstText({text(entry, "timelineLabel"), date.isEmpty() ? QString() : formatTimelineDate(date), text(entry, "title")});
    const QString body = firstText({text(entry, "status"), text(entry, "summary"), text(entry, "body")});
    // Without a body the entry gives no line, even if it has a label or changes.
    if (body.isEmpty())
        return {};
    const QStringList changes = dataStringArray(entry.value(QLatin1String("changes")));
    const QString suffix = changes.isEmpty() ? QString() : QStringLiteral(" Changed: ") + changes.mid(0, 2).join(QStringLiteral("; "));
    return label.isEmpty() ? body + suffix : label + QStringLiteral(": ") + body + suffix;
}

} // namespace

// A date-time is moved to UTC before printing: "2024-05-01T09:30:00+02:00" gives "May 1, 2024,
// 07:30 UTC". The C locale keeps month names in English.
QString formatTimelineDate(const QString &value)
{
    if (const auto date = parseCloudDate(value))
        // The same text for every user, wherever they are.
        return QLocale::c().toString(date->toTimeZone(QTimeZone::utc()), QStringLiteral("MMM d, yyyy, HH:mm 'UTC'"));
    // A text that is no readable date stays as it is, so a free wording still shows.
    return value.isEmpty() ? QStringLiteral("No date") : value;
}

QList<ProjectCloudTimelineItem> dataTimelineItems(const QJsonObject &data)
{
    const QJsonValue timeline = data.value(QLatin1String("timeline"));
    QJsonArray entries;
    // "timelineItems" is read only when "timeline" is missing, empty or no list. A "timeline" with
    // entries is final, even if none of them has a title.
    if (timeline.isArray() && !timeline.toArray().isEmpty())
        entries = timeline.toArray();
    else
        entries = projectArray(data.value(QLatin1String("timelineItems")));
    QList<ProjectCloudTimelineItem> items;
    for (const QJsonValue &entry : std::as_const(entries)) {
        if (auto item = dataTimelineItem(entry))
            items.append(*item);
    }
    return items;
}

QList<ProjectCloudTimelineItem> displayTimelineItems(const QJsonObject &display, const QString &key)
{
    QList<ProjectCloudTimelineItem> items;
    for (const QJsonValue &entry : projectArray(display.value(key))) {
        if (auto item = displayTimelineItem(entry))
            items.append(*item);
    }
    return items;
}

QStringList dataEvolution(const QJsonValue &value)
{
    QStringList lines;
    for (const QJsonValue &entry : projectArray(value)) {
        const QString line = evolutionLine(entry);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QStringList displayEvolution(const QJsonObject &display)
{
    QStringList lines;
    for (const QJsonValue &entry : projectArray(display.value(QLatin1String("evolution")))) {
        // Display lines are ready-made, so an object counts by its "text" alone and no label or
        // changes are added.
        const QString line = entry.isString() ? entry.toString().trimmed()
                                              : projectString(entry.toObject().value(QLatin1String("text")));
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QStringList mergedTextRows(const QList<QJsonObject> &rows, const QJsonObject &data, const QString &key, const QString &kind)
{
    QStringList lines;
    for (const QJsonObject &row : rows) {
        // The kind must match exactly, including upper and lower case. Lines from rows go in ahead
        // of those from the project's "data".
        if (text(row, "kind") == kind)
            lines.append(text(row, "text"));
    }
    lines += dataStringArray(data.value(key));
    return uniqueStrings(lines);
}

} // namespace ProjectCloudMapper
